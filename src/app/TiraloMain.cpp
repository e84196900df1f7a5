// Tiralo, the auto-EQ wizard. The main program starts it for one channel of
// one device, with two words (device slot, server port), a hand-off file in
// its own Bin folder and a start token in its environment. Every check of
// the start that fails ends the program silently.
#include "app/WizardWiring.h"

int main(int argc, char* argv[])
{
    // A person at the screen: Qt's message boxes, and the clicks are theirs.
    return olvo::wizard::RunTiralo(argc, argv, {.messages = nullptr, .started = [](olvo::wizard::WiredWizard&) {}});
}
