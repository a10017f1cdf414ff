// Greedy filling of volumes: each takes what fits, a unit that does not starts the next.
#include "tools/volume_splitter.h"
#include <algorithm>

VolumeSplitter::VolumeSplitter(uint32_t volumeSize, uint32_t firstStart)
    : volumeSize_(volumeSize), firstStart_(firstStart), volumes_(1) {}

uint64_t VolumeSplitter::Room() const {
    const uint64_t used = volumes_.back().size() + (volumes_.size() == 1 ? firstStart_ : 0);
    return used < volumeSize_ ? volumeSize_ - used : 0;
}

VolumePosition VolumeSplitter::Here() const {
    const uint64_t offset = volumes_.back().size() + (volumes_.size() == 1 ? firstStart_ : 0);
    return {volumes_.size() - 1, static_cast<uint32_t>(offset)};
}

bool VolumeSplitter::Reserve(size_t n, VolumePosition& at) {
    if (n > Room()) {
        if (volumes_.back().empty() || n > volumeSize_) return false;
        volumes_.emplace_back();
    }
    at = Here();
    return true;
}

void VolumeSplitter::Append(const Bytes& unit) { volumes_.back().insert(volumes_.back().end(), unit.begin(), unit.end()); }

void VolumeSplitter::AppendData(const unsigned char* data, size_t n, std::vector<uint32_t>& cuts) {
    for (size_t done = 0; done < n;) {
        if (Room() == 0) {
            cuts.push_back(static_cast<uint32_t>(done));
            volumes_.emplace_back();
        }
        const size_t take = static_cast<size_t>(std::min<uint64_t>(Room(), n - done));
        volumes_.back().insert(volumes_.back().end(), data + done, data + done + take);
        done += take;
    }
}
