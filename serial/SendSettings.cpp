/*
 * Turns one set of settings into two texts, the statement typed on the machine and the description
 * for the user, taking the codes from the same tables so that both agree.
 */
#include "serial/SendSettings.h"

#include <algorithm>
#include <iterator>

namespace tamrilo {

namespace {

template <typename Value, std::size_t N>
const SettingWord<Value>& entryOf(const SettingWord<Value> (&table)[N], Value value) {
    for (const SettingWord<Value>& entry : table) {
        if (entry.value == value) {
            return entry;
        }
    }
    // A value without a row gets the first one, which is None in both tables.
    return table[0];
}

}  // namespace

std::string machineOpenLine(const SendSettings& settings) {
    // The default settings give OPEN "1200,N,8,1,A,L,&1A,N,N".
    return "OPEN \"" + std::to_string(settings.baud) + "," +
           entryOf(kParities, settings.parity).code + "," + std::to_string(settings.dataBits) +
           "," + std::to_string(settings.stopBits) + ",A,L,&1A," +
           entryOf(kFlows, settings.flow).code + ",N\"";
}

std::string describeSettings(const SendSettings& settings) {
    // The table's label for no flow control, "keine", would say nothing on its own here, hence the
    // separate words.
    return std::to_string(settings.baud) + " Baud, " + std::to_string(settings.dataBits) +
           entryOf(kParities, settings.parity).code + std::to_string(settings.stopBits) + ", " +
           (settings.flow == FlowControl::None ? std::string("ohne Flusssteuerung")
                                               : std::string(entryOf(kFlows, settings.flow).label));
}

}  // namespace tamrilo
