// Entry point of the runner. Until the data file can be read, it only
// introduces itself and says how it is meant to be started.
#include <cstdio>

int main(int /*argc*/, char** /*argv*/)
{
    std::printf("\n***************************************\n"
                "*     Vexa Games Runner v%d.%d(%d)[r%d]    *\n"
                "***************************************\t \n",
                1, 0, 999, 32908);
    std::printf("usage: runner [-game FILE] [options]\n");
    return 0;
}
