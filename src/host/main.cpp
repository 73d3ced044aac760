// The host's main: options, the machine, a front end, the run. (Being written.)
int main() { return 0; }
