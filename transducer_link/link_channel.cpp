/*
 * Each step issues one request and turns LinkError into a bool, so a caller can stop at the first
 * failed frame; a write's payload must already stand in TxData from position 1.
 */
#include "transducer_link/link_channel.h"

namespace kr3::link {

bool WriteBlock(LinkChannel& link, Frame frame) {
    link.PrepareCommand("WriteEEPROM", frame.address, frame.length);
    link.SendCommand();
    return link.LinkError == 0;
}

bool ReadBlock(LinkChannel& link, Frame frame) {
    link.ReadKonst(frame.address, frame.length);
    return link.LinkError == 0;
}

bool ReadRamBlock(LinkChannel& link, Frame frame) {
    link.ReadVar(frame.address, frame.length);
    return link.LinkError == 0;
}

bool SendPlainCommand(LinkChannel& link, const std::string& name) {
    link.PrepareCommand(name, 0, 0);
    link.SendCommand();
    return link.LinkError == 0;
}

}  // namespace kr3::link
