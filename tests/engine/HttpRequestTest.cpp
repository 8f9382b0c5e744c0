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
    EXPECT_EQ(HttpRequest::head(target("/a b/f.zip", "h.example", 80)),
              QByteArray("HEAD /a%20b/f.zip HTTP/1.1\r\nAccept: *.*, */*\r\nRange: bytes=0-\r\nUser-Agent: KEVA\r\n"
                         "Referer: h.example\r\nHost: h.example\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 8080)).contains("\r\nHost: h:8080\r\n"));
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 443, true)).contains("\r\nHost: h\r\n")) << "https's own port";
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 443)).contains("\r\nHost: h:443\r\n")) << "http on 443";
    EXPECT_TRUE(HttpRequest::head(target("/f", "h", 80, true)).contains("\r\nHost: h:80\r\n")) << "https on 80";
}

TEST(HttpRequest, SegmentRequestsCarryTheirRangeAndNumber)
{
    const HttpRequest::Range whole {0, 999};
    EXPECT_EQ(HttpRequest::get(target("/f.bin", "h", 80), &whole, 0, {}),
              QByteArray("GET /f.bin HTTP/1.1\r\nHost: h\r\nRange: bytes=0-999\r\nUser-Agent: KEVA Segment 0\r\n"
                         "Accept:  */*\r\n\r\n"));
    const HttpRequest::Range resumed {500, 999};
    EXPECT_TRUE(HttpRequest::get(target("/f", "h", 80), &resumed, 3, {})
                    .contains("Range: bytes=500-999\r\nUser-Agent: KEVA Segment 3\r\n"));
    const HttpRequest::Range big {5000000000LL, 5999999999LL};
    EXPECT_TRUE(HttpRequest::get(target("/f", "h", 80), &big, 1, {})
                    .contains("Range: bytes=5000000000-5999999999\r\n"));
    EXPECT_FALSE(HttpRequest::get(target("/f", "h", 80), nullptr, 0, {}).contains("Range"));
}

TEST(HttpRequest, ProxyLogin)
{
    const HttpRequest::Range range {0, 1};
    const auto proxyLine = [&](const HttpRequest::ProxyLogin& proxy) {
        const QByteArray request = HttpRequest::get(target("/f", "h", 80), &range, 0, proxy);
        const qsizetype at = request.indexOf("Proxy-Authorization: ");
        return at < 0 ? QByteArray() : request.mid(at, request.indexOf("\r\n", at) - at);
    };
    EXPECT_EQ(proxyLine({}), QByteArray());
    EXPECT_EQ(proxyLine({true, QString(), QString(), false}), QByteArray("Proxy-Authorization: Basic Og=="));
    EXPECT_EQ(proxyLine({true, QStringLiteral("Aladdin"), QStringLiteral("open sesame"), true}),
              QByteArray("Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_EQ(proxyLine({true, QStringLiteral("user"), QStringLiteral("ignored"), false}),
              QByteArray("Proxy-Authorization: Basic dXNlcjo="));
}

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

class HttpStatusCases : public testing::TestWithParam<StatusCase> {};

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
    testing::Values(StatusCase {"NotFound", "HTTP/1.1 404 Not Found", 404, "HTTP 404-Object Not Found", "HTTP 404-Object Not Found"},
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
