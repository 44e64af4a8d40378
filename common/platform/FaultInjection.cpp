/*
 * Keeps a per-thread chain of fault-injection guards: each new guard becomes the active one and
 * puts back its predecessor when destroyed, so guards nest in stack order. fails() logs every file
 * operation and acts only on the numbered one, by ending the process, running the caller's
 * interleaved work, or reporting the failure.
 */
#include "common/platform/FaultInjection.h"

#include <cstdlib>

namespace quelvane::platform {

namespace detail {
constinit thread_local FaultInjection* activeFaultInjection = nullptr;
}

const char* operationName(FileOperation operation)
{
    switch (operation) {
    case FileOperation::Create:
        return "create";
    case FileOperation::Open:
        return "open";
    case FileOperation::Read:
        return "read";
    case FileOperation::Write:
        return "write";
    case FileOperation::Flush:
        return "flush";
    case FileOperation::Rename:
        return "rename";
    case FileOperation::Delete:
        return "delete";
    case FileOperation::Close:
        return "close";
    case FileOperation::Link:
        return "link";
    }
    return "?";
}

FaultInjection::FaultInjection(std::size_t failing, Fault fault)
    : failing_(failing)
    , fault_(fault)
    , previous_(detail::activeFaultInjection)
{
    detail::activeFaultInjection = this;
}

FaultInjection::FaultInjection(std::size_t at, std::function<void()> other)
    : FaultInjection(at, Fault::Interleave)
{
    other_ = std::move(other);
}

FaultInjection::~FaultInjection()
{
    detail::activeFaultInjection = previous_;
}

bool FaultInjection::fails(FileOperation operation, const std::filesystem::path& file)
{
    seen_.push_back({operation, file});
    // After the push the size is at least 1, so failing_ 0 never matches; failing_ 3 acts on the
    // third call only.
    if (seen_.size() != failing_)
        return false;
    if (fault_ == Fault::Stop)
        std::_Exit(stoppedExitCode); // no destructor, no handler: as abrupt as a kill
    if (fault_ == Fault::Interleave) {
        if (other_)
            other_();
        // Once the other work has run, the operation itself goes on as usual.
        return false;
    }
    return true;
}

} // namespace quelvane::platform
