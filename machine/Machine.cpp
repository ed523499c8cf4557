/*
 * Builds the German instruction for readying a machine to receive: the lines to type where
 * openLine is set, otherwise the menu steps with the settings spelled out.
 */
#include "machine/Machine.h"

#include <string>

namespace tamrilo {

std::string receiveSteps(const Machine& machine, const SendSettings& settings) {
    if (machine.openLine) {
        return "zuerst eingeben: " + machineOpenLine(settings) + " und " +
               std::string(kMachineLoadLine);
    }
    return "unter TEXT › Sio › Format " + describeSettings(settings) +
           ", CR LF und Dateiende 1A einstellen, dann " + std::string(machine.receiveSteps) + "; " +
           std::string(machine.afterReceive);
}

}  // namespace tamrilo
