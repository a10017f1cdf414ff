// Bytes laid out over volumes of one size: units kept whole in one volume, data cut anywhere.
#pragma once
#include <cstddef>
#include <vector>
#include "tools/byte_order.h"

struct VolumePosition {
    size_t Volume;    // from 0, as ZIP records count disks
    uint32_t Offset;  // in that volume's file
};

class VolumeSplitter {
public:
    // The first volume's file begins with firstStart bytes that are not the splitter's (the
    // program part of a set with .EXE volumes); they count towards its size.
    VolumeSplitter(uint32_t volumeSize, uint32_t firstStart);

    // Where a unit of n bytes goes: here, or at the start of a new volume when the rest of
    // this one is too small. False when no volume can take it: a new one is too small, or the
    // first is and holds nothing yet, which would leave it without a byte of the archive.
    bool Reserve(size_t n, VolumePosition& at);
    // Appends the bytes of the unit Reserve made room for.
    void Append(const Bytes& unit);
    // Appends as much data as fits, the rest in new volumes; for each volume end it meets, adds
    // to cuts how many of the data bytes came before it.
    void AppendData(const unsigned char* data, size_t n, std::vector<uint32_t>& cuts);

    VolumePosition Here() const;
    uint32_t VolumeSize() const { return volumeSize_; }
    uint32_t FirstStart() const { return firstStart_; }
    // The volumes' bytes, the first without the firstStart bytes in front of them.
    std::vector<Bytes> TakeVolumes() { return std::move(volumes_); }

private:
    uint64_t Room() const;

    uint32_t volumeSize_, firstStart_;
    std::vector<Bytes> volumes_;
};
