// The entry of the layer link checks: each such program holds one runner
// folder and every folder below it, whole, and is only linked, never run.
// A call from those folders into one above leaves a symbol unresolved, so
// the link fails and names it.
int main() { return 0; }
