/*
 * Moves the OCR service's settings between a struct and one section of an INI file: the addresses
 * as plain text, the key and secret enciphered under ConfigKey(), so loading and saving must agree
 * on key and entry names.
 */
#include "core/id_card_service.h"

#include "core/cipher.h"
#include "platform/ini.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString Section = u"身份证识别"_s;
} // namespace

IdCardServiceSettings LoadIdCardServiceSettings(const QString &path) {
    const QString key = ConfigKey();
    return {ReadIniValue(path, Section, u"服务地址"_s), ReadIniValue(path, Section, u"探测地址"_s),
            DecipherConfigValue(ReadIniValue(path, Section, u"接口密钥"_s), key),
            DecipherConfigValue(ReadIniValue(path, Section, u"接口密码"_s), key)};
}

bool SaveIdCardServiceSettings(const IdCardServiceSettings &s, const QString &path) {
    const QString key = ConfigKey();
    // The chain stops at the first failed write, so false can mean that earlier entries were
    // already replaced.
    return WriteIniValue(path, Section, u"服务地址"_s, s.endpoint) &&
           WriteIniValue(path, Section, u"探测地址"_s, s.probeUrl) &&
           WriteIniValue(path, Section, u"接口密钥"_s, EncipherConfigValue(s.apiKey, key)) &&
           WriteIniValue(path, Section, u"接口密码"_s, EncipherConfigValue(s.apiSecret, key));
}

bool IsHttpsAddress(const QString &url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 &&
           !parsed.host().isEmpty();
}
