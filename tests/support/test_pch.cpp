// The target that compiles the test programs' precompiled header (test_pch.h) for all of them.
