#pragma once
// Where the ID-card OCR service is: its settings in Config.ini.

#include "core/config.h"

#include <QString>

// Config.ini [身份证识别]: 服务地址 (the endpoint, an https address whose path is
// "/cardpp/v1/ocridcard"), 探测地址 (an address whose reachability tells that the Internet
// is there; empty: the endpoint's), and 接口密钥 and 接口密码 (the API key and secret,
// enciphered like the server login). None has a built-in value.
struct IdCardServiceSettings {
    QString endpoint;
    QString probeUrl;
    QString apiKey;
    QString apiSecret;
};
IdCardServiceSettings LoadIdCardServiceSettings(const QString &configPath = ConfigPath());
// Writes the four settings into Config.ini. False when it cannot write.
bool SaveIdCardServiceSettings(const IdCardServiceSettings &settings,
                               const QString &configPath = ConfigPath());
// True for an https address with a host.
bool IsHttpsAddress(const QString &url);
