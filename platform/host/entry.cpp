#include "host/host.h"

int main(int argc, char** argv) { return plat::SaverMain(argc, argv); }
