#include "core/CepWeb.h"

#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <memory>
#include <optional>

namespace {

int valorHexa(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// One GET, waiting at most `tempoLimiteMs` in a local event loop (keys and
// clicks wait meanwhile). The body of a successful answer, or nothing.
std::optional<QByteArray> obter(const QUrl& url, const QNetworkProxy& proxy, int tempoLimiteMs) {
    QNetworkAccessManager rede;
    rede.setProxy(proxy);
    QNetworkRequest pedido(url);
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));

    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
    relogio.start(tempoLimiteMs);
    if (!resposta->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);

    const bool porProxy = proxy.type() != QNetworkProxy::NoProxy;
    if (!resposta->isFinished()) {
        resposta->abort();
        qWarning().noquote() << "Consulta de CEP" << (porProxy ? "pelo proxy" : "direta") << "sem resposta em"
                             << tempoLimiteMs << "ms";
        return std::nullopt;
    }
    if (resposta->error() != QNetworkReply::NoError) {
        // The error text names the host, never the proxy's credentials.
        qWarning().noquote() << "Consulta de CEP" << (porProxy ? "pelo proxy" : "direta") << "falhou:"
                             << resposta->errorString();
        return std::nullopt;
    }
    // A redirect may lead to another address of the service, never to
    // another CEP's answer (which need not name its CEP).
    const QString cep = QStringLiteral("cep");
    if (QUrlQuery(resposta->url()).queryItemValue(cep, QUrl::FullyEncoded) !=
        QUrlQuery(url).queryItemValue(cep, QUrl::FullyEncoded)) {
        qWarning().noquote() << "Consulta de CEP" << (porProxy ? "pelo proxy" : "direta")
                             << "redirecionada para a consulta de outro CEP";
        return std::nullopt;
    }
    return resposta->readAll();
}

} // namespace

QString decodificarCaractereEscapado(const QString& escape) {
    if (escape.size() == 3 && escape[0] == u'%') {
        const int alto = valorHexa(escape[1]);
        const int baixo = valorHexa(escape[2]);
        // The answer is upper-cased before decoding, so its escaped letters
        // come out in upper case too: "%E7" is "Ç", not "ç".
        if (alto >= 0 && baixo >= 0) return QString(QChar(char16_t(alto * 16 + baixo)).toUpper());
    }
    return escape;
}

QString decodificarTextoEscapado(const QString& texto) {
    // The bytes the text stands for: each escape's, and each other
    // character's own (the answer is read one byte a character).
    QByteArray bytes;
    bytes.reserve(texto.size());
    bool deBytes = true;
    for (qsizetype i = 0; i < texto.size() && deBytes;) {
        const QString escape = texto.mid(i, 3);
        const QString letra = decodificarCaractereEscapado(escape);
        if (texto[i] == u'%' && letra != escape) {
            bytes += char(valorHexa(escape[1]) * 16 + valorHexa(escape[2]));
            i += 3;
        } else if (texto[i].unicode() <= 0xff) {
            bytes += char(texto[i++].unicode());
        } else {
            deBytes = false;
        }
    }
    if (deBytes) {
        // Bytes that make UTF-8 are the letters a server writing UTF-8 sent
        // ("%C3%A7" is "Ç"); any other, the service's Latin-1 ("%E7"). A
        // name in Latin-1 never reads as UTF-8 (an accented letter is never
        // followed by one of the symbols a UTF-8 letter's second byte is).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString lido = utf8.decode(bytes);
        return (utf8.hasError() ? QString::fromLatin1(bytes) : lido).toUpper();
    }
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size();) {
        if (texto[i] == u'%') {
            saida += decodificarCaractereEscapado(texto.mid(i, 3));
            i += 3;
        } else {
            saida += texto[i++];
        }
    }
    return saida.toUpper();
}

void buscarEnderecoPeloCep(const QString& cep, TEnderecoCep& endereco, const TConfigCep& config) {
    if (cep.isEmpty()) return;

    QUrl url(config.urlServico);
    // The CEP goes in as typed, percent-encoded: a "&", "=", "+" or blank in
    // it stays inside the value ("+" included, which a server reads as a blank).
    QUrlQuery consulta;
    consulta.setQuery(QStringLiteral("cep=") + QString::fromLatin1(QUrl::toPercentEncoding(cep)) +
                      QStringLiteral("&formato=query_string"));
    url.setQuery(consulta);

    std::optional<QByteArray> corpo = obter(url, QNetworkProxy(QNetworkProxy::NoProxy), config.tempoLimiteMs);
    if (!corpo && !config.proxyHost.isEmpty()) {
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, config.proxyHost, config.proxyPorta, config.proxyUsuario,
                                  config.proxySenha);
        corpo = obter(url, proxy, config.tempoLimiteMs);
    }
    if (!corpo) return;

    // "resultado=1&resultado_txt=...&uf=SP&cidade=...&bairro=...&tipo_logradouro=...&logradouro=..."
    // Pairs of a name of letters and "_" and a value without markup, each
    // read by its name; anything else (another server's page, a network's
    // login page) is not this service's answer and fills nothing.
    QHash<QString, QString> pares;
    const QStringList partes = QString::fromLatin1(*corpo).trimmed().split(u'&');
    static const QRegularExpression NOME(QStringLiteral("^[A-Za-z_]+$"));
    static const QRegularExpression VALOR(QStringLiteral("^[^<>\"=\\x00-\\x1f]*$"));
    for (const QString& parte : partes) {
        const qsizetype igual = parte.indexOf(u'=');
        if (igual <= 0) return;
        const QString nome = parte.left(igual);
        QString valor = parte.mid(igual + 1);
        if (!NOME.match(nome).hasMatch() || !VALOR.match(valor).hasMatch()) return;
        // The letters a-z in upper case, as the register keeps them.
        for (QChar& c : valor)
            if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
        // A name twice: which of the values is the service's is not known.
        if (pares.contains(nome.toLower())) return;
        pares.insert(nome.toLower(), valor);
    }
    // An answer that names its CEP names the one asked.
    const auto digitos = [](const QString& t) {
        QString d;
        for (const QChar c : t)
            if (c.isDigit()) d += c;
        return d;
    };
    if (pares.contains(QStringLiteral("cep")) && digitos(pares.value(QStringLiteral("cep"))) != digitos(cep)) return;
    // 1: a street's CEP; 2: a city's, without district nor street (the caller
    // finds no district); any other result is a CEP not found.
    const QString resultado = pares.value(QStringLiteral("resultado"));
    if (resultado != QLatin1String("1") && resultado != QLatin1String("2")) return;
    for (const char* nome : {"uf", "cidade", "bairro", "tipo_logradouro", "logradouro"})
        if (!pares.contains(QLatin1String(nome))) return;
    const QString uf = pares.value(QStringLiteral("uf"));
    static const QRegularExpression SIGLA(QStringLiteral("^[A-Z]{2}$"));
    if (!SIGLA.match(uf).hasMatch()) return;

    const QString cidade = decodificarTextoEscapado(pares.value(QStringLiteral("cidade")));
    const QString bairro = decodificarTextoEscapado(pares.value(QStringLiteral("bairro")));
    const QString logradouro = decodificarTextoEscapado(pares.value(QStringLiteral("tipo_logradouro")) + u' ' +
                                                        pares.value(QStringLiteral("logradouro")));
    // The escapes decode to the letters of a name, never to a control
    // character or markup that the address would carry on.
    for (const QString* t : {&cidade, &bairro, &logradouro})
        for (const QChar c : *t)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c == u'<' || c == u'>' ||
                c == u'"')
                return;
    endereco.UF = uf;
    endereco.cidade = cidade;
    endereco.bairro = bairro;
    endereco.logradouro = logradouro;
}
