#pragma once
// The desktop's proxy settings as one proxy list text: "host:port" when every protocol uses the
// same proxy, otherwise "http=host:port;https=host:port;ftp=host:port" for those that have one.
// The proxy variables of the environment (http_proxy, https_proxy, ftp_proxy, lower case before
// upper case) come first; without any, GNOME's manual proxy settings are used.

#include <functional>
#include <string>

namespace elsetry {

// An environment variable's value; empty when it is not set.
using TEnvironmentReader = std::function<std::string(const char* Name)>;
// A GNOME setting as gsettings prints it ("'manual'", "'proxy.example'", "3128"); empty when
// there is none.
using TGnomeSettingReader = std::function<std::string(const std::string& Schema, const std::string& Key)>;

// Empty when the desktop names no proxy.
std::string DesktopProxyList(const TEnvironmentReader& Environment, const TGnomeSettingReader& Gnome);

// "host:port" of a proxy address such as "http://user:password@host:port/".
std::string ProxyHostAndPort(std::string Address);

std::string ReadEnvironment(const char* Name);
// Asks gsettings; empty when it is not installed or knows no such setting.
std::string ReadGnomeSetting(const std::string& Schema, const std::string& Key);

} // namespace elsetry
