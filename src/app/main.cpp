// kvta: the program.
#include "app/Application.h"

int main(int argc, char** argv) { return zel::runApplication(argc, argv); }
