#pragma once
// The report bridge's one class: it opens its own connection to the program's database from six
// properties and drives the report library with variables, SQL data sets and one template.

#include "platform/com/com.h"
#include "platform/db/db_connection.h"
#include "reportbridge/report_library.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class RecordDataObject;

// {4E81F5F2-BB8A-4C38-870C-755F18AD1F6A}
inline constexpr com::CLSID CLSID_Orma = {
    0x4E81F5F2, 0xBB8A, 0x4C38, {0x87, 0x0C, 0x75, 0x5F, 0x18, 0xAD, 0x1F, 0x6A}};
// {DD2DC61C-1A13-4AE4-97AE-E7053C0213BC}: the dual interface _Orma.
inline constexpr com::IID IID__Orma = {
    0xDD2DC61C, 0x1A13, 0x4AE4, {0x97, 0xAE, 0xE7, 0x05, 0x3C, 0x02, 0x13, 0xBC}};

namespace orma_dispid {
constexpr com::DISPID 数据库_类型 = 0x40030002;
constexpr com::DISPID 数据库_IP = 0x40030003;
constexpr com::DISPID 数据库_名称 = 0x40030004;
constexpr com::DISPID 数据库_用户名 = 0x40030005;
constexpr com::DISPID 数据库_密码 = 0x40030006;
constexpr com::DISPID Access_地址 = 0x40030007;
constexpr com::DISPID 打印头 = 0x60030000;
constexpr com::DISPID 打印尾 = 0x60030001;
constexpr com::DISPID 添加变量 = 0x60030002;
constexpr com::DISPID 添加动态数据 = 0x60030003;
} // namespace orma_dispid

class Orma final : public com::IDispatch {
  public:
    Orma();

    com::HRESULT QueryInterface(const com::IID &iid, void **object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    com::HRESULT GetTypeInfoCount(uint32_t *count) override;
    com::HRESULT GetTypeInfo(uint32_t index, com::LCID lcid, void **typeInfo) override;
    com::HRESULT GetIDsOfNames(const com::IID &iid, const com::OLECHAR **names, uint32_t count,
                               com::LCID lcid, com::DISPID *dispids) override;
    com::HRESULT Invoke(com::DISPID member, const com::IID &iid, com::LCID lcid, uint16_t flags,
                        com::DISPPARAMS *params, com::VARIANT *result, com::EXCEPINFO *exception,
                        uint32_t *argumentError) override;

    // The two connection strings 打印头 opens, from the current properties.
    QString SqlServerConnectionString() const;
    QString AccessConnectionString() const;

  private:
    ~Orma();

    // Each returns S_OK or a failure whose reason is in *reason.
    com::HRESULT PrintHead(const int32_t switches[9], QString *reason);
    com::HRESULT AddVariable(const com::VARIANT &name, const com::VARIANT &value, QString *reason);
    com::HRESULT AddDataSet(int16_t number, const QString &sql, const QString &alias, int16_t master,
                            const QString &key, const QString &masterKey, QString *reason);
    com::HRESULT PrintTail(const QString &templatePath, int16_t mode, const QString &printer,
                           QString *reason);
    com::HRESULT Property(com::DISPID member, uint16_t flags, com::DISPPARAMS *params, com::VARIANT *result,
                          uint32_t *argumentError);
    void CloseLibraryReport();

    std::atomic<uint32_t> references_{1};
    int16_t kind_ = 0;
    QString host_, database_, user_, password_, accessPath_;
    std::unique_ptr<DbConnection> connection_;
    // Every data set handed to the library stays open as long as the object, as its last one did.
    std::vector<RecordDataObject *> dataSets_;
    ReportLibrary library_;
    bool reportOpen_ = false; // MCreate called and MClose not yet
};
