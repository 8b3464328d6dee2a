#include "session/run_logvane.h"

int main() { return 0; }
