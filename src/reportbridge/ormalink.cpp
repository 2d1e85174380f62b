// The in-process server's four exports and its class factory. Nothing is registered anywhere:
// the program creates Orma straight from this file through DllGetClassObject.

#include "platform/com/com.h"
#include "reportbridge/orma.h"
#include "reportbridge/server_counts.h"

#define ORMALINK_EXPORT extern "C" __attribute__((visibility("default")))

using namespace com;

namespace {

// One factory for the life of the library; its references do not keep anything alive.
class OrmaFactory final : public IClassFactory {
  public:
    HRESULT QueryInterface(const IID &iid, void **object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }

    HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto *orma = new Orma;
        const HRESULT hr = orma->QueryInterface(iid, object);
        orma->Release(); // the interface asked for holds the only reference, or none on failure
        return hr;
    }
    HRESULT LockServer(int32_t lock) override {
        if (lock)
            ++ServerLockCount();
        else
            --ServerLockCount();
        return S_OK;
    }
};

OrmaFactory factory;

} // namespace

ORMALINK_EXPORT HRESULT DllGetClassObject(const CLSID &clsid, const IID &iid, void **object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(clsid == CLSID_Orma)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, object);
}

ORMALINK_EXPORT HRESULT DllCanUnloadNow() {
    return ServerObjectCount() == 0 && ServerLockCount() == 0 ? S_OK : S_FALSE;
}

// There is no system registry of classes here: the program finds the class in this file by its
// path, so registering records nothing and unregistering removes nothing.
ORMALINK_EXPORT HRESULT DllRegisterServer() {
    return S_OK;
}
ORMALINK_EXPORT HRESULT DllUnregisterServer() {
    return S_OK;
}
