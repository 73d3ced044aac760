// The main of each layer's link check: the layer's code is linked in whole with the layers below
// it, so a reference to a higher layer is an undefined symbol. It is built, never run.
int main() { return 0; }
