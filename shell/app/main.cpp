#include "build_flavour.h"

// The release app: no remote inspector, no automation.
int main()
{
    return quillorn::run_quillorn({});
}
