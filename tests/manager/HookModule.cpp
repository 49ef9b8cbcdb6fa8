// TqTestHooks.so: a module of the kind that registers field dialog hooks with
// the host. It accepts the host's messages and does nothing else.
extern "C" __attribute__((visibility("default"))) int tqrxEntryPoint(int, void*) { return 0; }
