#pragma once
// The wizard driver's scripted runs for the measure end-to-end test: each
// a user's path through Tiralo's own start (RunTiralo), chosen by
// OLVO_WIZARD_DRIVER_SCRIPT. Where the test must look at the device or the
// main program in the middle of a run, the driver stops at a named
// checkpoint and goes on once the test says so.

namespace olvo::test {

// Tiralo's whole run under the script the environment names; the exit code.
int RunWizardScript(int argc, char* argv[]);

} // namespace olvo::test
