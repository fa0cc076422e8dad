#pragma once

#include "HexaString.h"

#include <QByteArrayView>

// Frame layout: LEN (bytes of CMD + DATA), CMD, DATA (LEN - 1 bytes), CHK (2 bytes, high
// first). CHK makes the sum of all bytes a multiple of 65536.

int FrameLen(const TTypeFrameBrisel &f);
int FrameCmd(const TTypeFrameBrisel &f);
HexaString FrameData(const TTypeFrameBrisel &f);
HexaString FrameCmdData(const TTypeFrameBrisel &f);
// First data index j >= k whose byte is 00, or the number of data bytes.
int FrameZeroAt(const TTypeFrameBrisel &f, int k);

HexaString FrameChecksum(const HexaString &lenCmdData);
bool FrameValido(const TTypeFrameBrisel &f);
// Throws LinkError when command and data exceed the 255 bytes LEN can count.
TTypeFrameBrisel BuildFrame(const HexaString &command, const HexaString &data);

// Binary forms used on the receive path.
quint16 FrameChecksumValue(QByteArrayView lenCmdData);
// True when bytes hold exactly one frame whose checksum is right.
bool FrameBytesValid(QByteArrayView bytes);
