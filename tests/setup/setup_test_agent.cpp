// A stand-in agent for the setup tests: small, signed and versioned like the real one. Each
// start appends "<version> <argument count>" to $ORVELLE_TEST_ROOT/agent-starts and ends.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char**) {
    const char* root = std::getenv("ORVELLE_TEST_ROOT");
    if (!root)
        return 1;
    std::FILE* record = std::fopen((std::string(root) + "/agent-starts").c_str(), "a");
    if (!record)
        return 1;
    std::fprintf(record, "%s %d\n", SETUP_TEST_AGENT_VERSION, argc - 1);
    std::fclose(record);
    return 0;
}
