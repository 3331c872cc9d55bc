#include "AppModule.h"

#include <atomic>

namespace {

// Atomic because the worker thread may look up resources while the
// user-interface thread is still setting up.
std::atomic<HINSTANCE> appInstance{nullptr};
std::atomic<HINSTANCE> appResources{nullptr};

}  // namespace

HINSTANCE GetAppInstance()
{
    HINSTANCE instance = appInstance.load();
    if (instance)
        return instance;
    HINSTANCE own = GetModuleHandleW(nullptr);
    // Whoever stores first wins; every caller answers the stored handle.
    if (appInstance.compare_exchange_strong(instance, own))
        return own;
    return instance;
}

HINSTANCE GetAppResources()
{
    HINSTANCE resources = appResources.load();
    if (resources)
        return resources;
    HINSTANCE instance = GetAppInstance();
    if (appResources.compare_exchange_strong(resources, instance))
        return instance;
    return resources;
}

void SetAppInstance(HINSTANCE instance)
{
    appInstance.store(instance);
}

void SetAppResources(HINSTANCE resources)
{
    appResources.store(resources);
}
