// An agent program file of a chosen version for the update check tests; it is never run.
int main() {
    return 0;
}
