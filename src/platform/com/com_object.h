#pragma once
// A late-bound COM object: members are called by name through IDispatch, as the forms runtime's
// object variables do. Holds one reference; a failed call keeps its reason for the caller.

#include "platform/com/com.h"

#include <QString>
#include <vector>

class ComObject {
  public:
    ComObject() = default;
    // Takes over one reference of the object.
    explicit ComObject(com::IDispatch *object) : object_(object) {}
    ~ComObject();
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;
    ComObject(ComObject &&other) noexcept;
    ComObject &operator=(ComObject &&other) noexcept;

    bool isNull() const { return object_ == nullptr; }
    com::IDispatch *get() const { return object_; }
    // Drops the reference; the object ends when it was the last one.
    void Release();

    // Arguments left to right, as written in a call; the result is cleared first and owned
    // by the caller. False on failure, with lastError() telling why.
    bool Call(const QString &member, std::vector<com::VARIANT> &arguments, com::VARIANT *result = nullptr);
    bool Put(const QString &property, const com::VARIANT &value);
    bool Get(const QString &property, com::VARIANT *value);

    // The description the object gave with its failure, or a text naming the result code.
    QString lastError() const { return lastError_; }
    com::HRESULT lastResult() const { return lastResult_; }

  private:
    bool Resolve(const QString &member, com::DISPID *dispid);
    bool Invoke(const QString &member, uint16_t flags, com::DISPPARAMS &params, com::VARIANT *result);

    com::IDispatch *object_ = nullptr;
    QString lastError_;
    com::HRESULT lastResult_ = com::S_OK;
};
