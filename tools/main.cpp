#include <cstdio>

int main() {
    std::fputs("ardo-tool: no commands yet\n", stderr);
    return 2;
}
