/*
 * Checks how an Error joins its step and reason into one message, and that a Result hands out only
 * what it holds: asking a failure for its value, or a success for its error, throws
 * std::logic_error.
 */
#include "machine/result.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace gm::test {
namespace {

using machine::Error;
using machine::Result;

TEST(Result, TheMessageNamesTheStepAndWhyAndAnOuterStepGoesInFront) {
  // With an empty step the message is the reason alone, without a leading ": ".
  const Error alone{"", "No such file or directory", 2};
  const Error named{"at.cmos", "is in use by another run of geomatch"};
  EXPECT_EQ(alone.message(), "No such file or directory");
  EXPECT_EQ(named.message(), "at.cmos: is in use by another run of geomatch");
  // The innermost step is added first, because each within puts its text in front of what is
  // there.
  const Error outer = alone.within("cannot be created").within("at.cmos");
  EXPECT_EQ(outer.message(), "at.cmos: cannot be created: No such file or directory");
  EXPECT_EQ(outer.code, 2);  // the errno value stays with the failure
}

TEST(Result, TakingTheValueOfAFailureIsAProgramFaultNamingIt) {
  Result<std::string> failed = Error{"rom.bin", "empty file"};
  ASSERT_FALSE(failed);
  try {
    (void)failed.value();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("rom.bin: empty file"), std::string::npos) << e.what();
  }
  Result<std::string> fine = std::string("image");
  ASSERT_TRUE(fine);
  EXPECT_EQ(*fine, "image");
  EXPECT_THROW((void)fine.error(), std::logic_error);
  // A Result<void> has no value to give, so default construction means success.
  const Result<void> done;
  EXPECT_TRUE(done);
  EXPECT_THROW((void)done.error(), std::logic_error);
}

}  // namespace
}  // namespace gm::test
