// The program: start-up only.
#include "QmStartup.h"

int main(int argc, char **argv)
{
    return QmRunProgram(argc, argv);
}
