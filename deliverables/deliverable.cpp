// The deliverables are made of their modules only; this unit exists because a
// shared library target needs one source of its own.
