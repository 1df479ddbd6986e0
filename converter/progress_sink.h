// A receiver of the project's Progress events that hands each one to a
// function. Connect() advises it on the project's event point for as long
// as the returned connection lives.
#pragma once

#include <cstdint>
#include <functional>

#include "components/authoring/interfaces.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"

namespace morvane::converter {

// Receives the percentage by reference; writing -1 into it asks the
// project to stop.
using ProgressHandler = std::function<void(int16_t& state)>;

class ProgressConnection {
public:
    ProgressConnection() = default;
    ~ProgressConnection() { Disconnect(); }
    ProgressConnection(ProgressConnection&& other) noexcept;
    ProgressConnection& operator=(ProgressConnection&& other) noexcept;
    ProgressConnection(const ProgressConnection&) = delete;
    ProgressConnection& operator=(const ProgressConnection&) = delete;

    // Advises a new receiver calling `handler` on `project`; the result of
    // the advise (or of finding the event point).
    [[nodiscard]] HRESULT Connect(IDVDCreater* project, ProgressHandler handler);
    void Disconnect();
    bool Connected() const { return static_cast<bool>(point_); }

private:
    morvane::com::ComPtr<IConnectionPoint> point_;
    uint32_t cookie_ = 0;
};

} // namespace morvane::converter
