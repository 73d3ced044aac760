#include "machine/emulated_pc.h"
