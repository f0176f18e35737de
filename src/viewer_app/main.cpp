#include <cstdio>

int main() {
    std::fprintf(stderr, "pelagon: the viewer is not built yet\n");
    return 1;
}
