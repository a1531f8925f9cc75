#include <gtest/gtest.h>

#include "core/CepWeb.h"
#include "tests/fixtures/ServidorHttpTeste.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CepWebTest {

namespace {

const QByteArray respostaEncontrada =
    "resultado=1&resultado_txt=sucesso+-+cep+completo&uf=SE&cidade=Aracaju&bairro=Centro+Hist%F3rico"
    "&tipo_logradouro=Pra%E7a&logradouro=S%E3o+Jo%E3o";

ServidorHttpTeste::Resposta corpo(const QByteArray& texto) {
    ServidorHttpTeste::Resposta r;
    r.corpo = texto;
    return r;
}

ServidorHttpTeste::Resposta erro500() {
    ServidorHttpTeste::Resposta r;
    r.status = 500;
    r.motivo = "Internal Server Error";
    r.corpo = "falhou";
    return r;
}

TEnderecoCep enderecoAnterior() {
    return {QStringLiteral("AL"), QStringLiteral("MACEIO"), QStringLiteral("PONTA VERDE"), QStringLiteral("RUA A")};
}

void esperarIgual(const TEnderecoCep& a, const TEnderecoCep& b) {
    EXPECT_EQ(a.UF, b.UF);
    EXPECT_EQ(a.cidade, b.cidade);
    EXPECT_EQ(a.bairro, b.bairro);
    EXPECT_EQ(a.logradouro, b.logradouro);
}

// Collects what goes to qDebug/qWarning while it lives.
class MensagensDoLog {
public:
    MensagensDoLog() { anterior_ = qInstallMessageHandler(&MensagensDoLog::guardar); }
    ~MensagensDoLog() {
        qInstallMessageHandler(anterior_);
        linhas().clear();
    }
    static QStringList& linhas() {
        static QStringList l;
        return l;
    }

private:
    static void guardar(QtMsgType, const QMessageLogContext&, const QString& msg) { linhas() << msg; }
    QtMessageHandler anterior_;
};

} // namespace

class CepWeb : public ::testing::Test {
protected:
    void SetUp() override {
        config.urlServico = servico.url(QStringLiteral("/web_cep.php"));
        config.tempoLimiteMs = 5000;
    }
    void usarProxy() {
        config.proxyHost = QStringLiteral("127.0.0.1");
        config.proxyPorta = proxy.porta();
        config.proxyUsuario = QStringLiteral("caixa01");
        config.proxySenha = QStringLiteral("Pr0xy!Secreta");
        proxy.exigirAutenticacaoDeProxy(config.proxyUsuario, config.proxySenha);
        proxy.responder(corpo(respostaEncontrada));
    }
    ServidorHttpTeste servico;
    ServidorHttpTeste proxy;
    TConfigCep config;
};

TEST_F(CepWeb, CepEncontradoPreencheOEnderecoDecodificado) {
    servico.responder(corpo(respostaEncontrada));
    TEnderecoCep e = enderecoAnterior();
    buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);

    EXPECT_EQ(e.UF, QStringLiteral("SE"));
    EXPECT_EQ(e.cidade, QStringLiteral("ARACAJU"));
    // "+" is the service's blank: kept for the caller to replace.
    EXPECT_EQ(e.bairro, QStringLiteral("CENTRO+HISTÓRICO"));
    EXPECT_EQ(e.logradouro, QStringLiteral("PRAÇA SÃO+JOÃO"));

    ASSERT_EQ(servico.requisicoes().size(), 1);
    const auto& r = servico.requisicoes().first();
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_FALSE(r.absoluta());
    EXPECT_EQ(r.caminho(), QStringLiteral("/web_cep.php"));
    EXPECT_EQ(r.consultaBruta(), "cep=49010020&formato=query_string");
    EXPECT_TRUE(proxy.requisicoes().isEmpty());
}

TEST_F(CepWeb, RespostaSemOsCincoValoresNaoMudaOEndereco) {
    const QByteArray respostas[] = {
        // not found: only the result code and its text
        "resultado=0&resultado_txt=servi%E7o+indispon%EDvel%2Fcep+n%E3o+encontrado",
        // a city-wide CEP: state and city only
        "resultado=2&resultado_txt=sucesso+-+cep+%FAnico&uf=SE&cidade=Aracaju",
        // one value short of the street name
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua",
        "",
        "<html>pagina de erro</html>",
    };
    for (const QByteArray& resposta : respostas) {
        servico.responder(corpo(resposta));
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("57000000"), e, config);
        SCOPED_TRACE(resposta.toStdString());
        esperarIgual(e, enderecoAnterior());
    }
}

// An answer outside the service's grammar fills nothing: a page of another
// server with "=" and "&" in it (a network's login page), an answer that
// says "not found" with values, a state that is not two letters. The
// values are read by their names, so an answer with its pairs in another
// order or one pair more is read right.
TEST_F(CepWeb, RespostaForaDaGramaticaNaoMudaOEndereco) {
    const QByteArray respostas[] = {
        "<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://portal/login?a=1&b=2&c=3\"></head>"
        "<body><form action=entrar method=post><input name=usuario value=x>&nbsp;<input name=senha></form></body></html>",
        "resultado=0&resultado_txt=cep+n%E3o+encontrado&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras",
        "resultado=1&resultado_txt=sucesso&uf=%3Cb%3E&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras",
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua",
        "erro=1&a=2&b=3&c=4&d=5&e=6&f=7",
    };
    for (const QByteArray& resposta : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        servico.responder(corpo(resposta));
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);
        esperarIgual(e, enderecoAnterior());
    }
    const QByteArray porNome[] = {
        "resultado=1&resultado_txt=sucesso&cidade=Aracaju&uf=SE&logradouro=Laranjeiras&bairro=Centro"
        "&tipo_logradouro=Rua",
        "resultado=1&resultado_txt=sucesso&cep=49010020&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras",
    };
    for (const QByteArray& resposta : porNome) {
        SCOPED_TRACE(resposta.toStdString());
        servico.responder(corpo(resposta));
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);
        esperarIgual(e, {QStringLiteral("SE"), QStringLiteral("ARACAJU"), QStringLiteral("CENTRO"),
                         QStringLiteral("RUA LARANJEIRAS")});
    }
}

// An answer with a name twice (which value is the service's?), about another
// CEP than the one asked, or whose values decode to control characters or
// markup (a line break or "<" in a street's name, carried into the address,
// the receipts and the notes) is not this service's answer for this CEP:
// nothing is filled. The same answer about the CEP asked is read.
TEST_F(CepWeb, RespostaRepetidaDeOutroCepOuComControleEscapadoNaoMudaOEndereco) {
    const QByteArray resto = "&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua&logradouro=Laranjeiras";
    const QByteArray respostas[] = {
        "resultado=1&resultado_txt=sucesso&uf=SE&uf=AL" + resto,
        "resultado=1&resultado=0&resultado_txt=sucesso&uf=SE" + resto,
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Maceio" + resto,
        "resultado=1&resultado_txt=sucesso&UF=AL&uf=SE" + resto,
        "resultado=1&resultado_txt=sucesso&cep=57000000&uf=SE" + resto,
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Ara%0D%0Acaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras",
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Aracaju&bairro=Centro%00&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras",
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=%3Ccorte_total%3E",
        "resultado=1&resultado_txt=sucesso&uf=SE&cidade=Aracaju&bairro=Centro&tipo_logradouro=Rua"
        "&logradouro=Laranjeiras%09%22A%22",
    };
    for (const QByteArray& resposta : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        servico.responder(corpo(resposta));
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);
        esperarIgual(e, enderecoAnterior());
    }
    // The CEP of the answer, when it names one, is the CEP asked (digits as typed or not).
    for (const QByteArray& cep : {QByteArray("49010020"), QByteArray("49010-020")}) {
        SCOPED_TRACE(cep.toStdString());
        servico.responder(corpo("resultado=1&resultado_txt=sucesso&cep=" + cep + "&uf=SE" + resto));
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010-020"), e, config);
        esperarIgual(e, {QStringLiteral("SE"), QStringLiteral("ARACAJU"), QStringLiteral("CENTRO"),
                         QStringLiteral("RUA LARANJEIRAS")});
    }
}

// A redirect is followed only to an answer about the CEP asked: sent on to
// another CEP's query (an answer that does not name its CEP), nothing is
// filled; the service moved to another address with the same query is read.
TEST_F(CepWeb, RedirecionamentoParaOutroCepNaoMudaOEndereco) {
    const QByteArray deMaceio = "resultado=1&resultado_txt=sucesso&uf=AL&cidade=Maceio&bairro=Ponta+Verde"
                                "&tipo_logradouro=Avenida&logradouro=Alvaro+Otacilio";
    struct Caso {
        const char* nome;
        QByteArray destino;       // Location of the first answer
        bool preenche;
    };
    const Caso casos[] = {
        {"outro CEP", "/web_cep.php?cep=57035000&formato=query_string", false},
        {"outro CEP, endereço completo", "", false},
        {"o mesmo CEP noutro endereço", "/novo/web_cep.php?cep=49010020&formato=query_string", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QByteArray destino = caso.destino.isEmpty()
                                       ? servico.url(QStringLiteral("/web_cep.php?cep=57035000&formato=query_string"))
                                             .toLatin1()
                                       : caso.destino;
        servico.responderCom([&](const ServidorHttpTeste::Requisicao& r) {
            ServidorHttpTeste::Resposta x;
            if (r.caminho() == QLatin1String("/web_cep.php") && r.consulta().queryItemValue(QStringLiteral("cep")) ==
                                                                    QLatin1String("49010020")) {
                x.status = 302;
                x.motivo = "Found";
                x.cabecalhos << qMakePair(QByteArray("Location"), destino);
                return x;
            }
            x.corpo = r.consulta().queryItemValue(QStringLiteral("cep")) == QLatin1String("57035000")
                          ? deMaceio
                          : respostaEncontrada;
            return x;
        });
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);
        servico.limpar();
        if (caso.preenche)
            esperarIgual(e, {QStringLiteral("SE"), QStringLiteral("ARACAJU"), QStringLiteral("CENTRO+HISTÓRICO"),
                             QStringLiteral("PRAÇA SÃO+JOÃO")});
        else
            esperarIgual(e, enderecoAnterior());
    }
}

TEST_F(CepWeb, CepVazioNaoConsulta) {
    servico.responder(corpo(respostaEncontrada));
    TEnderecoCep e = enderecoAnterior();
    buscarEnderecoPeloCep(QString(), e, config);
    esperarIgual(e, enderecoAnterior());
    EXPECT_TRUE(servico.requisicoes().isEmpty());
}

TEST_F(CepWeb, CepDigitadoViaCodificadoNaConsulta) {
    servico.responder(corpo(respostaEncontrada));
    const QString cep = QStringLiteral("01310 100&formato=xml+1%");
    TEnderecoCep e;
    buscarEnderecoPeloCep(cep, e, config);

    ASSERT_EQ(servico.requisicoes().size(), 1);
    const auto& r = servico.requisicoes().first();
    const QByteArray bruta = r.consultaBruta();
    EXPECT_FALSE(bruta.contains(' '));
    EXPECT_FALSE(bruta.contains("&formato=xml"));
    EXPECT_FALSE(bruta.contains('+'));
    // Decoded by the server, the CEP arrives whole and the format is the one asked for.
    const QUrlQuery q = r.consulta();
    EXPECT_EQ(q.queryItemValue(QStringLiteral("cep"), QUrl::FullyDecoded), cep);
    EXPECT_EQ(q.allQueryItemValues(QStringLiteral("formato")), QStringList{QStringLiteral("query_string")});
    EXPECT_EQ(e.UF, QStringLiteral("SE"));
}

TEST_F(CepWeb, FalhaDiretaTentaPeloProxyComAutenticacao) {
    struct Caso {
        const char* nome;
        bool portaFechada;
        bool semResposta;
    };
    const Caso casos[] = {{"porta fechada", true, false}, {"erro 500", false, false}, {"sem resposta", false, true}};
    usarProxy();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servico.limpar();
        proxy.limpar();
        QString urlServico = servico.url(QStringLiteral("/web_cep.php"));
        if (c.portaFechada) {
            urlServico = QStringLiteral("http://127.0.0.1:%1/web_cep.php").arg(ServidorHttpTeste::portaFechada());
        } else if (c.semResposta) {
            ServidorHttpTeste::Resposta mudo;
            mudo.semResposta = true;
            servico.responder(mudo);
        } else {
            servico.responder(erro500());
        }
        config.urlServico = urlServico;
        // One bound for both tries: the silent service costs it whole, and
        // the proxy's answer must come within it on a loaded machine too.
        config.tempoLimiteMs = 5000;

        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);

        EXPECT_EQ(e.UF, QStringLiteral("SE"));
        EXPECT_EQ(e.logradouro, QStringLiteral("PRAÇA SÃO+JOÃO"));
        EXPECT_EQ(servico.requisicoes().size(), c.portaFechada ? 0 : 1);
        // The proxy got the absolute URL of the service, and the request it
        // answered carried the basic credentials.
        ASSERT_FALSE(proxy.requisicoes().isEmpty());
        const auto& r = proxy.requisicoes().last();
        EXPECT_TRUE(r.absoluta());
        EXPECT_EQ(QString::fromLatin1(r.alvo), urlServico + QStringLiteral("?cep=49010020&formato=query_string"));
        EXPECT_EQ(r.cabecalho("Proxy-Authorization"), "Basic " + QByteArray("caixa01:Pr0xy!Secreta").toBase64());
    }
}

TEST_F(CepWeb, SemProxyConfiguradoUmaFalhaNaoMudaNada) {
    servico.responder(erro500());
    TEnderecoCep e = enderecoAnterior();
    buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);
    esperarIgual(e, enderecoAnterior());
    EXPECT_EQ(servico.requisicoes().size(), 1);
}

TEST_F(CepWeb, ProxyQueRecusaASenhaNaoMudaNadaENaoRegistraASenha) {
    servico.responder(erro500());
    usarProxy();
    proxy.exigirAutenticacaoDeProxy(config.proxyUsuario, QStringLiteral("outra"));
    MensagensDoLog log;

    TEnderecoCep e = enderecoAnterior();
    buscarEnderecoPeloCep(QStringLiteral("49010020"), e, config);

    esperarIgual(e, enderecoAnterior());
    EXPECT_FALSE(proxy.requisicoes().isEmpty());
    EXPECT_FALSE(MensagensDoLog::linhas().isEmpty());
    for (const QString& linha : MensagensDoLog::linhas()) {
        EXPECT_FALSE(linha.contains(config.proxySenha)) << linha.toStdString();
        EXPECT_FALSE(linha.contains(QString::fromLatin1(QByteArray("caixa01:Pr0xy!Secreta").toBase64())));
    }
}

TEST_F(CepWeb, EscapeDesconhecidoNaoRepeteALetraAnterior) {
    servico.responder(corpo("resultado=1&resultado_txt=ok&uf=AL&cidade=Macei%F3&bairro=Jaragu%E1+%ZZ"
                            "&tipo_logradouro=Avenida&logradouro=Concei%E7%E3o+Ribeir%E3o+%F5+%EDndio+%4"));
    TEnderecoCep e;
    buscarEnderecoPeloCep(QStringLiteral("57000000"), e, config);
    EXPECT_EQ(e.cidade, QStringLiteral("MACEIÓ"));
    EXPECT_EQ(e.bairro, QStringLiteral("JARAGUÁ+%ZZ"));
    EXPECT_EQ(e.logradouro, QStringLiteral("AVENIDA CONCEIÇÃO+RIBEIRÃO+Õ+ÍNDIO+%4"));
}

TEST(CepWebDecodificacao, EscapesDoTexto) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    const Caso casos[] = {
        {"%F4%E1%E7%E9%E3%E2", "ÔÁÇÉÃÂ"},  // the six letters of the service's answers
        {"%e7", "Ç"},                      // lower-case hex digits
        {"%C7%20%2F", "Ç /"},
        {"%ED%FA%F5%EA", "ÍÚÕÊ"},          // escapes beyond the six: their own letters
        {"A%GZB", "A%GZB"},                // not an escape: kept
        {"FIM%", "FIM%"},
        {"FIM%4", "FIM%4"},
        {"SAO+JOAO", "SAO+JOAO"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(decodificarTextoEscapado(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
    EXPECT_EQ(decodificarCaractereEscapado(QStringLiteral("%E7")), QStringLiteral("Ç"));
    EXPECT_EQ(decodificarCaractereEscapado(QStringLiteral("%X1")), QStringLiteral("%X1"));
}

// The service's letters come escaped in Latin-1 ("%E7" Ç); the same answer
// from a server that writes UTF-8 (escaped, "%C3%A7", or as raw bytes) is
// the same address, never the two Latin-1 letters of each byte ("Ã§").
TEST_F(CepWeb, RespostaEmUtf8LidaComoAsLetrasQueEscreve) {
    struct Caso {
        const char* nome;
        QByteArray tipo;
        QByteArray cidade, bairro, logradouro;
    };
    const Caso casos[] = {
        {"Latin-1 escapado", "text/plain; charset=iso-8859-1", "S%E3o+Paulo", "Consola%E7%E3o", "Jos%E9+Ara%FAjo"},
        {"UTF-8 escapado", "text/plain; charset=utf-8", "S%C3%A3o+Paulo", "Consola%C3%A7%C3%A3o",
         "Jos%C3%A9+Ara%C3%BAjo"},
        {"UTF-8 cru", "text/plain; charset=utf-8", "S\xC3\xA3o+Paulo", "Consola\xC3\xA7\xC3\xA3o",
         "Jos\xC3\xA9+Ara\xC3\xBAjo"},
        {"Latin-1 cru", "text/plain; charset=iso-8859-1", "S\xE3o+Paulo", "Consola\xE7\xE3o", "Jos\xE9+Ara\xFAjo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorHttpTeste::Resposta r = corpo("resultado=1&resultado_txt=sucesso&uf=SP&cidade=" + c.cidade +
                                              "&bairro=" + c.bairro + "&tipo_logradouro=Rua&logradouro=" +
                                              c.logradouro);
        r.tipo = c.tipo;
        servico.responder(r);
        TEnderecoCep e = enderecoAnterior();
        buscarEnderecoPeloCep(QStringLiteral("01301000"), e, config);
        esperarIgual(e, {QStringLiteral("SP"), QStringLiteral("SÃO+PAULO"), QStringLiteral("CONSOLAÇÃO"),
                         QStringLiteral("RUA JOSÉ+ARAÚJO")});
    }
}

} // namespace arquivo_CepWebTest
