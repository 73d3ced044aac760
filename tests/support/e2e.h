// Running the built program as a user runs it: headless in a child process with its output
// captured, and in a real terminal under tmux.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/harness.h"

namespace gm::test {

struct Result {
  int status = -1;
  std::string out, err;
};

// How the child that becomes the program is set up, beyond run_geomatch's own.
struct ChildSetup {
  int out = -1;                       // standard output to this descriptor; -1: captured
  std::function<void()> before_exec;  // run in the child last (dropping privileges, say)
};

// Runs the program in folder cwd with stdin from /dev/null; stdout and stderr go to files
// outside that folder, so that the folder shows only what the program wrote. A run killed by
// a signal gives 128 + the signal number. program: the executable (the built one unless told).
inline Result run_geomatch(const std::vector<std::string>& args, const std::string& cwd,
                           const std::string& program = GM_BINARY, const ChildSetup& setup = {}) {
  TempDir capture;
  const std::string out = capture.file("out"), err = capture.file("err");
  std::vector<std::string> copy = args;
  std::string binary = program;
  std::vector<char*> argv{binary.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int o =
        setup.out >= 0 ? setup.out : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (setup.before_exec) setup.before_exec();
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline bool tmux_missing() { return std::system("command -v tmux >/dev/null 2>&1") != 0; }

// A tmux session of 80x25 running a shell with the prompt "$ " in a UTF-8 locale (whatever
// the tests' own), removed at the end. Each test program passes its own server name, so that
// test programs run at once do not meet.
class Tmux {
 public:
  Tmux(const std::string& server, const std::string& cwd)
      : server_(server), name_(server + std::to_string(getpid())) {
    tmux("new-session -d -x 80 -y 25 -s " + name_ + " -c " + cwd +
         " 'env PS1=\\$\\  LC_ALL=C.UTF-8 sh'");
  }
  ~Tmux() { tmux("kill-session -t " + name_); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  void keys(const std::string& keys) { tmux("send-keys -t " + name_ + " " + keys); }
  // Resizes the window (the program running in it is told so, as by a terminal).
  void resize(int cols, int rows) {
    tmux("resize-window -t " + name_ + " -x " + std::to_string(cols) + " -y " +
         std::to_string(rows));
  }
  std::string screen() {
    const std::string file = dir_.file("pane");
    tmux("capture-pane -p -t " + name_ + " > " + file);
    return slurp(file);
  }
  // Waits up to ten seconds for text to show.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (has(screen(), text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  void tmux(const std::string& args) const {
    const std::string cmd = "LC_ALL=C.UTF-8 tmux -L " + server_ + " " + args + " 2>/dev/null";
    (void)std::system(cmd.c_str());
  }
  std::string server_;
  std::string name_;
  TempDir dir_;
};

// A key typed into the pane and a text that shows once the program has acted on it.
struct Step {
  const char* key;
  const char* then;
};

// From the title to an installation of the best type for drive 0 of the first model, back in
// the model browser.
inline const std::vector<Step> kInstallDrive0 = {
    {"c", "Quorvex Corporation"},
    {"c", "press c to continue"},
    {"c", "Find the BEST"},
    {"1", "BEST TYPE"},
    {"0", "Y or N?"},
    {"y", "Y or N?"},
    {"y", "press c to continue"},
    {"c", "<ret> for Info"},
};

// Types each step's key after a pause and waits for its text. Returns "" when every text
// showed, else the key after which one did not, with the screen.
inline std::string type_steps(Tmux& t, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.keys(s.key);
    if (!t.wait_for(s.then)) return std::string("after ") + s.key + "\n" + t.screen();
  }
  return "";
}

// Starts the program with args at the shell prompt of t, through a script in dir that writes
// its process id and then becomes the program; the command line echoes "exit-STATUS" after
// it. Returns the program's process id, empty when it never started.
// env: settings for the program, such as "LC_ALL=C ".
inline std::string start_in_tmux(Tmux& t, const TempDir& dir, const std::string& args,
                                 const std::string& env = "") {
  {
    std::ofstream script(dir.file("run.sh"));
    script << "echo $$ > pid\nexec env " << env << GM_BINARY << args << "\n";
  }
  t.keys("'sh run.sh; echo exit-$?' Enter");
  std::string pid;
  for (int i = 0; i < 50 && pid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream(dir.file("pid")) >> pid;
  }
  return pid;
}

}  // namespace gm::test
