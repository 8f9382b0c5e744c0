#include "engine/HttpRequest.h"
#include "engine/HttpStatus.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

UrlParts target(const char* path, const char* server, int port, bool https = false)
{
    UrlParts parts;
    parts.RemotePath = QString::fromUtf8(path);
    parts.Server = QString::fromUtf8(server);
    parts.Port = port;
    parts.IsHTTP = true;
    parts.IsHTTPS = https;
    return parts;
}

TEST(HttpRequest, ProbeAsksForTheWholeFileAsARange)
{
    EXPECT_EQ(HttpRequest::head(target("/a b/f.zip", "h.example", 80), nullptr),
              QByteArray("HEAD /a%20b/f.zip HTTP/1.1\r\nAccept: *.*, */*\r\nRange: bytes=0-\r\nUser-Agent: KEVA\r\n"
                         "Referer: h.example\r\nHost: h.example\r\nConnection: keep-alive\r\n\r\n"));
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 8080), nullptr).contains("\r\nHost: h:8080\r\n"));
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 443, true), nullptr).contains("\r\nHost: h\r\n"))
        << "https's own port";
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 443), nullptr).contains("\r\nHost: h:443\r\n")) << "http on 443";
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 80, true), nullptr).contains("\r\nHost: h:80\r\n"))
        << "https on 80";
}

TEST(HttpRequest, SegmentRequestsCarryTheirRangeAndNumber)
{
    const HttpRequest::Range whole {0, 999};
    EXPECT_EQ(HttpRequest::get(target("/f.bin", "h", 80), &whole, 0, nullptr),
              QByteArray("GET /f.bin HTTP/1.1\r\nHost: h\r\nRange: bytes=0-999\r\nUser-Agent: KEVA Segment 0\r\n"
                         "Accept:  */*\r\nConnection: keep-alive\r\n\r\n"));
    const HttpRequest::Range resumed {500, 999};
    EXPECT_TRUE(HttpRequest::get(target("/f", "h", 80), &resumed, 3, nullptr)
                    .contains("Range: bytes=500-999\r\nUser-Agent: KEVA Segment 3\r\n"));
    const HttpRequest::Range big {5000000000LL, 5999999999LL};
    EXPECT_TRUE(
        HttpRequest::get(target("/f", "h", 80), &big, 1, nullptr).contains("Range: bytes=5000000000-5999999999\r\n"));
    EXPECT_FALSE(HttpRequest::get(target("/f", "h", 80), nullptr, 0, nullptr).contains("Range"));
}

struct RequestLineProxyCase {
    const char* name;
    bool https;
    bool proxied;
    const char* authorization;
    const char* requestLine;
    const char* loginLine; // empty: no Proxy-Authorization
};

class HttpRequestThroughProxy : public testing::TestWithParam<RequestLineProxyCase> { };

// The login is for the proxy alone: on a tunnel it goes on CONNECT, never
// into the tunnel, and without a proxy nowhere.
TEST_P(HttpRequestThroughProxy, NamesTheUrlAndTellsTheLoginToTheProxyOnly)
{
    const RequestLineProxyCase& c = GetParam();
    const ProxyRoute route {QStringLiteral("proxy.example"), 3128, QByteArray(c.authorization)};
    const HttpRequest::Range range {0, 1};
    const UrlParts file = target("/d/f.zip", "h.example", c.https ? 443 : 80, c.https);
    for (const QByteArray& request : {HttpRequest::get(file, &range, 0, c.proxied ? &route : nullptr),
                                      HttpRequest::head(file, c.proxied ? &route : nullptr)}) {
        const QByteArray firstLine = request.left(request.indexOf("\r\n"));
        EXPECT_TRUE(firstLine.endsWith(" " + QByteArray(c.requestLine) + " HTTP/1.1")) << firstLine.toStdString();
        const qsizetype at = request.indexOf("Proxy-Authorization: ");
        EXPECT_EQ(at < 0 ? QByteArray() : request.mid(at, request.indexOf("\r\n", at) - at), QByteArray(c.loginLine));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestThroughProxy,
    testing::Values(RequestLineProxyCase {"Direct", false, false, "Basic dTpw", "/d/f.zip", ""},
                    RequestLineProxyCase {"HttpThroughAProxy", false, true, "", "http://h.example/d/f.zip", ""},
                    RequestLineProxyCase {"HttpThroughAProxyWithLogin", false, true,
                                          "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "http://h.example/d/f.zip",
                                          "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                    RequestLineProxyCase {"HttpsInATunnel", true, true, "Basic dTpw", "/d/f.zip", ""},
                    RequestLineProxyCase {"HttpsDirect", true, false, "Basic dTpw", "/d/f.zip", ""}),
    CaseName());

TEST(HttpRequest, AProxyIsAskedForAnFtpFileByItsWholeUrl)
{
    const ProxyRoute route {QStringLiteral("proxy.example"), 3128, {}};
    const auto line = [&](const char* url) {
        const QByteArray request = HttpRequest::get(SplitUrl(QString::fromUtf8(url), {}), nullptr, 0, &route);
        return request.left(request.indexOf("\r\n"));
    };
    EXPECT_EQ(line("ftp://h/pub/a%20b.iso"), QByteArray("GET ftp://h/pub/a%20b.iso HTTP/1.1")) << "no anonymous login";
    EXPECT_EQ(line("ftp://al%20ice:p%40ss@h:2121/f"), QByteArray("GET ftp://al%20ice:p%40ss@h:2121/f HTTP/1.1"));
}

TEST(HttpRequest, ConnectOpensATunnelWithTheProxyLogin)
{
    const ProxyRoute route {QStringLiteral("proxy.example"), 3128, QByteArray("Basic dTpw")};
    EXPECT_EQ(
        HttpRequest::connect(target("/f", "h.example", 443, true), route),
        QByteArray("CONNECT h.example:443 HTTP/1.1\r\nHost: h.example:443\r\nProxy-Authorization: Basic dTpw\r\n\r\n"));
    EXPECT_EQ(HttpRequest::connect(target("/f", "::1", 8443, true), {}),
              QByteArray("CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\n\r\n"));
}

struct WireHostCase {
    const char* name;
    const char* url;
    const char* hostHeader;
    const char* proxiedLine; // the first line of the request a proxy gets: CONNECT for https
};

class HttpRequestHost : public testing::TestWithParam<WireHostCase> { };

// DNS, the Host header and the proxy get a host in ASCII, whatever the
// letters the address was written in.
TEST_P(HttpRequestHost, GoesOnTheWireInAscii)
{
    const WireHostCase& c = GetParam();
    const UrlParts parts = SplitUrl(QString::fromUtf8(c.url), {});
    const ProxyRoute route {QStringLiteral("proxy.example"), 3128, {}};
    EXPECT_TRUE(
        HttpRequest::get(parts, nullptr, 0, nullptr).contains("\r\nHost: " + QByteArray(c.hostHeader) + "\r\n"));
    const QByteArray proxied = parts.IsHTTPS ? HttpRequest::connect(parts, route) : HttpRequest::head(parts, &route);
    EXPECT_EQ(proxied.left(proxied.indexOf("\r\n")), QByteArray(c.proxiedLine));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestHost,
    testing::Values(
        WireHostCase {"Unicode", "http://bücher.example/x.zip", "xn--bcher-kva.example",
                      "HEAD http://xn--bcher-kva.example/x.zip HTTP/1.1"},
        WireHostCase {"UnicodeInCapitalsWithPort", "http://BÜCHER.Example:8080/x.zip", "xn--bcher-kva.example:8080",
                      "HEAD http://xn--bcher-kva.example:8080/x.zip HTTP/1.1"},
        WireHostCase {"UnicodeOverTls", "https://例え.jp/f", "xn--r8jz45g.jp", "CONNECT xn--r8jz45g.jp:443 HTTP/1.1"},
        WireHostCase {"FtpUnicodeThroughTheProxy", "ftp://例え.jp/pub/ä.iso", "xn--r8jz45g.jp:21",
                      "HEAD ftp://xn--r8jz45g.jp/pub/%C3%A4.iso HTTP/1.1"},
        WireHostCase {"AsciiKeepsItsCase", "http://Files.Example.org/x", "Files.Example.org",
                      "HEAD http://Files.Example.org/x HTTP/1.1"},
        WireHostCase {"Ipv6", "https://[::1]:8443/x", "[::1]:8443", "CONNECT [::1]:8443 HTTP/1.1"}),
    CaseName());

TEST(HttpRequest, RequestTargetEncodesOnlyWhatMustBe)
{
    EXPECT_EQ(HttpRequest::requestTarget(QStringLiteral("/dir with blank/ä.zip?x=1&y=%41")),
              QByteArray("/dir%20with%20blank/%C3%A4.zip?x=1&y=%41"));
    EXPECT_EQ(HttpRequest::requestTarget(QString()), QByteArray("/"));
    EXPECT_EQ(Encode2Base64(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_EQ(Encode2Base64(QStringLiteral("a")), QStringLiteral("YQ=="));
    EXPECT_EQ(Encode2Base64(QStringLiteral("abc")), QStringLiteral("YWJj"));
    EXPECT_EQ(Encode2Base64(QStringLiteral("łukasz:")), QStringLiteral("xYJ1a2Fzejo=")) << "UTF-8, not '?'";
}

struct StatusCase {
    const char* name;
    const char* line;
    int code;
    const char* error;
    const char* failure;
};

class HttpStatusCases : public testing::TestWithParam<StatusCase> { };

TEST_P(HttpStatusCases, NamesTheStatus)
{
    const StatusCase& c = GetParam();
    const int code = GetStatusCode(QString::fromLatin1(c.line));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(GetError(code), QString::fromLatin1(c.error));
    const QString reason = QString::fromLatin1(c.line).section(QLatin1Char(' '), 2);
    EXPECT_EQ(HttpFailureText(code, reason), QString::fromLatin1(c.failure));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpStatusCases,
    testing::Values(
        StatusCase {"NotFound", "HTTP/1.1 404 Not Found", 404, "HTTP 404-Object Not Found",
                    "HTTP 404-Object Not Found"},
        StatusCase {"Gone", "HTTP/1.1 410 Gone", 410, "'HTTP Error 410 - Permanently not available",
                    "'HTTP Error 410 - Permanently not available"},
        StatusCase {"Unavailable", "HTTP/1.1 503 Service Unavailable", 503, "SUCCESS", "HTTP 503 Service Unavailable"},
        StatusCase {"TooMany", "HTTP/1.1 429 Too Many Requests", 429, "SUCCESS", "HTTP 429 Too Many Requests"},
        StatusCase {"RangeNotSatisfiable", "HTTP/1.1 416 Requested Range Not Satisfiable", 416, "SUCCESS",
                    "HTTP 416 Requested Range Not Satisfiable"},
        StatusCase {"NoBlank", "200", 200, "SUCCESS", "HTTP 200"},
        StatusCase {"Garbage", "HTTP/1.1 abc", 0, "SUCCESS", "HTTP 0"}),
    CaseName());

} // namespace

namespace {

// What a download adds to the program's lines: the browser's agent and page
// everywhere, its cookie and the user's private headers only on the link's
// host, and nothing at all without options.
TEST(HttpRequest, AddsTheBrowsersLinesAndKeepsPrivateOnesOnTheLinksHost)
{
    RequestOptions options;
    options.browser = {
        QStringLiteral("http://h.example/page"), QStringLiteral("Browser/1"), QStringLiteral("sid=1"), {}, {}};
    options.headers = {{"X-Token", "t"}, {"Cookie", "extra=2"}};
    const RequestIdentity identity(options, QStringLiteral("h.example"));
    const HttpRequest::Range range {0, 9};
    EXPECT_EQ(HttpRequest::get(target("/f", "h.example", 80), &range, 2, nullptr, &identity),
              QByteArray("GET /f HTTP/1.1\r\nHost: h.example\r\nRange: bytes=0-9\r\nUser-Agent: Browser/1\r\n"
                         "Accept:  */*\r\nReferer: http://h.example/page\r\nX-Token: t\r\nCookie: extra=2\r\n"
                         "Cookie: sid=1\r\nConnection: keep-alive\r\n\r\n"));
    EXPECT_EQ(
        HttpRequest::head(target("/f", "cdn.example", 80), nullptr, &identity),
        QByteArray(
            "HEAD /f HTTP/1.1\r\nAccept: *.*, */*\r\nRange: bytes=0-\r\nUser-Agent: Browser/1\r\n"
            "Referer: http://h.example/page\r\nHost: cdn.example\r\nX-Token: t\r\nConnection: keep-alive\r\n\r\n"))
        << "another host gets no cookie";
    const RequestIdentity none(RequestOptions(), QStringLiteral("h.example"));
    EXPECT_EQ(HttpRequest::get(target("/f", "h.example", 80), &range, 2, nullptr, &none),
              HttpRequest::get(target("/f", "h.example", 80), &range, 2, nullptr));
    EXPECT_EQ(HttpRequest::head(target("/f", "h.example", 80), nullptr, &none),
              HttpRequest::head(target("/f", "h.example", 80), nullptr));
}

} // namespace
