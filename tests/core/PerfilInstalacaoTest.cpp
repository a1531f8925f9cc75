/*
 * Checks how a profile code and an issuer's tax number are turned into the switches of
 * PerfilInstalacao. The first two tests build the ConfiguracaoPerfil lists in memory and compare
 * against them directly. The tests on the fixture go through Instalacao.ini instead: each has its
 * own temporary folder, writes the file there when it needs one, and then loads the lists or the
 * finished switches. Two rules run through them: a key that is absent keeps its default list, and
 * a key that is present replaces that list, even when its value is empty.
 */
#include <gtest/gtest.h>

#include "core/PerfilInstalacao.h"
#include "platform/fs/Pastas.h"

#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PerfilInstalacaoTest {

namespace {

// The entries mix punctuated and bare numbers on purpose, so that the table below can ask for each
// kind in the other spelling. One entry has 11 digits instead of 14, which shows that the match
// does not depend on the length of a company's number.
ConfiguracaoPerfil configuracaoDeTeste() {
    ConfiguracaoPerfil c;  // the profile codes keep their defaults
    c.emissoresBloquearConsultaProdutoNFC = {QStringLiteral("11.111.111/0001-91")};
    c.emissoresLiberarDescontoProdutosPromocao = {QStringLiteral("22222222000192"), QStringLiteral("33.333.333/0001-93")};
    c.emissoresReferenciaInterna = {QStringLiteral("44444444000194"), QStringLiteral("123.456.789-09")};
    return c;
}

// One row of the table: two inputs, then the four expected switches. The rows are filled by
// position, so reordering the bool fields would still compile and silently change what each row
// expects.
struct CasoPerfil {
    const char* vEmpresa;
    const char* cnpj;
    bool atacadoIgualVarejo;
    bool bloquearConsulta;
    bool liberarDesconto;
    bool referenciaInterna;
};

} // namespace

// Every row checks all four switches, so a row that turns one on also proves that the others stay
// off. For example, "33333333000193" has the digits of "33.333.333/0001-93", the second entry of
// the discount list, and turns on liberarDesconto alone. The row "./-" has no digits at all and
// must match nothing.
TEST(PerfilInstalacao, ChavesCalculadasDoPerfilEDoEmissor) {
    const CasoPerfil casos[] = {
        // profile codes: upper-cased, trailing blanks ignored, leading blanks count
        {"QUESKIL", "", true, false, false, false},
        {"queskil  ", "", true, false, false, false},
        {" QUESKIL", "", false, false, false, false},
        {"QUESKILX", "", false, false, false, false},
        {"Tisprume", "", false, false, false, true},
        {"", "", false, false, false, false},
        // issuer tax numbers: only the digits count, on both sides
        {"BREXU", "11111111000191", false, true, false, false},
        {"BREXU", "11.111.111/0001-91", false, true, false, false},
        {"BREXU", "11.111.111/0001-92", false, false, false, false},
        {"BREXU", "33333333000193", false, false, true, false},
        {"BREXU", "22.222.222/0001-92", false, false, true, false},
        {"BREXU", "12345678909", false, false, false, true},
        {"BREXU", "44.444.444/0001-94", false, false, false, true},
        {"BREXU", "./-", false, false, false, false},
        // both at once
        {"QUESKIL", "44444444000194", true, false, false, true},
    };
    const ConfiguracaoPerfil c = configuracaoDeTeste();
    for (const auto& caso : casos) {
        const PerfilInstalacao p =
            calcularPerfilInstalacao(QString::fromUtf8(caso.vEmpresa), QString::fromUtf8(caso.cnpj), c);
        // All rows share the same four checks, so the message has to name the row. The quotes make
        // leading and trailing blanks visible.
        const std::string onde = std::string("perfil '") + caso.vEmpresa + "', emissor '" + caso.cnpj + "'";
        EXPECT_EQ(p.atacadoIgualVarejo, caso.atacadoIgualVarejo) << onde;
        EXPECT_EQ(p.bloquearConsultaProdutoNFC, caso.bloquearConsulta) << onde;
        EXPECT_EQ(p.liberarDescontoProdutosPromocao, caso.liberarDesconto) << onde;
        EXPECT_EQ(p.procurarProdutoPelaReferenciaInterna, caso.referenciaInterna) << onde;
    }
}

TEST(PerfilInstalacao, ListasVaziasNaoCasamComNada) {
    const ConfiguracaoPerfil padrao;
    // The default lists are pinned here because the tests without a file, or with a key left out,
    // rely on them.
    EXPECT_EQ(padrao.perfisAtacadoIgualVarejo, QStringList{QStringLiteral("QUESKIL")});
    EXPECT_EQ(padrao.perfisReferenciaInterna, QStringList{QStringLiteral("TISPRUME")});
    const PerfilInstalacao p = calcularPerfilInstalacao(QStringLiteral("BREXU"), QString(), padrao);
    EXPECT_FALSE(p.bloquearConsultaProdutoNFC);
    EXPECT_FALSE(p.liberarDescontoProdutosPromocao);
    EXPECT_FALSE(p.procurarProdutoPelaReferenciaInterna);
    // Both sides come down to no digits here. Comparing just the digits would find them equal, so
    // a number without digits has to be refused as a match.
    EXPECT_FALSE(documentoNaLista(QString(), {QString(), QStringLiteral("-")}));
    // The same rule for profile codes: an empty code does not match an empty entry.
    EXPECT_FALSE(perfilNaLista(QString(), {QString()}));
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and never sees a file written by another.
class ArquivoInstalacao : public ::testing::Test {
protected:
    void SetUp() override { definirPastaInstalacao(pasta.path()); }
    // TearDown runs before the members are destroyed, so the folder setting is replaced while the
    // temporary directory still exists.
    void TearDown() override { definirPastaInstalacao(QString()); }
    // Opening with WriteOnly truncates, so a second call with the same name replaces the whole
    // file. The QFile closes on leaving the function, which puts the content on disk before the
    // test reads it. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void escrever(const QString& nome, const QByteArray& conteudo) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QTemporaryDir pasta;
};

TEST_F(ArquivoInstalacao, SemArquivoValemOsPadroes) {
    const ConfiguracaoPerfil c = lerConfiguracaoPerfil();
    const ConfiguracaoPerfil padrao;
    EXPECT_EQ(c.perfisAtacadoIgualVarejo, padrao.perfisAtacadoIgualVarejo);
    EXPECT_EQ(c.perfisReferenciaInterna, padrao.perfisReferenciaInterna);
    EXPECT_TRUE(c.emissoresBloquearConsultaProdutoNFC.isEmpty());
    EXPECT_TRUE(c.emissoresLiberarDescontoProdutosPromocao.isEmpty());
    EXPECT_TRUE(c.emissoresReferenciaInterna.isEmpty());
    // The full load takes the same defaults: "queskil" matches the default entry QUESKIL despite
    // its case.
    EXPECT_TRUE(carregarPerfilInstalacao(QStringLiteral("queskil"), QString()).atacadoIgualVarejo);
}

TEST_F(ArquivoInstalacao, ListasDoArquivoChaveVaziaEChaveAusente) {
    // The name is found ignoring case; sections and keys too.
    escrever(QStringLiteral("INSTALACAO.INI"),
             "[perfis]\r\n"
             "atacadoigualvarejo=\r\n"
             "[Emissores]\r\n"
             "BloquearConsultaProdutoNFC=11.111.111/0001-91\r\n"
             "LiberarDescontoProdutosPromocao=22222222000192; 33.333.333/0001-93 ,44444444000194\r\n"
             "ReferenciaInterna= ;,\r\n");
    const ConfiguracaoPerfil c = lerConfiguracaoPerfil();
    EXPECT_TRUE(c.perfisAtacadoIgualVarejo.isEmpty());  // present and empty: none
    EXPECT_EQ(c.perfisReferenciaInterna, QStringList{QStringLiteral("TISPRUME")});  // missing: default
    EXPECT_EQ(c.emissoresBloquearConsultaProdutoNFC, QStringList{QStringLiteral("11.111.111/0001-91")});
    // Both ';' and ',' separate entries, and the blanks around them are dropped, while the
    // punctuation inside a number is kept as written.
    EXPECT_EQ(c.emissoresLiberarDescontoProdutosPromocao,
              (QStringList{QStringLiteral("22222222000192"), QStringLiteral("33.333.333/0001-93"),
                           QStringLiteral("44444444000194")}));
    // The value " ;," holds only separators and a blank, so no empty entries may remain. The key
    // of the same name under [Perfis] is a separate list, which is why the default checked above
    // survives.
    EXPECT_TRUE(c.emissoresReferenciaInterna.isEmpty());

    // The emptied profile key turns off a switch that QUESKIL has by default, while the issuer
    // still matches the second entry of its list by digits.
    const PerfilInstalacao p = carregarPerfilInstalacao(QStringLiteral("QUESKIL"), QStringLiteral("33333333000193"));
    EXPECT_FALSE(p.atacadoIgualVarejo);
    EXPECT_TRUE(p.liberarDescontoProdutosPromocao);
    EXPECT_FALSE(p.bloquearConsultaProdutoNFC);
}

TEST_F(ArquivoInstalacao, VariosPerfisNumaChave) {
    // The second entry is in lower case after a blank, so the entries of the file need the same
    // tolerance as the code asked for.
    escrever(QStringLiteral("Instalacao.ini"), "[Perfis]\r\nReferenciaInterna=TISPRUME, brexu\r\n");
    EXPECT_TRUE(carregarPerfilInstalacao(QStringLiteral("BREXU"), QString()).procurarProdutoPelaReferenciaInterna);
    EXPECT_TRUE(carregarPerfilInstalacao(QStringLiteral("TISPRUME"), QString()).procurarProdutoPelaReferenciaInterna);
    EXPECT_FALSE(carregarPerfilInstalacao(QStringLiteral("QUILB"), QString()).procurarProdutoPelaReferenciaInterna);
}

TEST_F(ArquivoInstalacao, PrevendasETextoDeServico) {
    // Without the file: the two profiles that ask about CFOP 5106, no issuer.
    for (const char* perfil : {"FRUNGLEVOS", "quandise "}) {
        const PerfilInstalacao p = carregarPerfilInstalacao(QString::fromLatin1(perfil), QStringLiteral("12345678000195"));
        EXPECT_TRUE(p.perguntarCfop5106) << perfil;
        EXPECT_FALSE(p.numeroPrevendaComoDigitado);
        EXPECT_FALSE(p.textoDeServico);
        EXPECT_FALSE(p.consultaPrevendaEmTodas);
    }
    // Loads have already happened without a file, and the next ones must see this one. An answer
    // kept from the first load would fail the checks below.
    escrever(QStringLiteral("Instalacao.ini"),
             "[Perfis]\r\nPerguntarCfop5106=DEMO\r\n"
             "[Emissores]\r\nNumeroPrevendaComoDigitado=11.111.111/0001-11;12.345.678/0001-95\r\n"
             "TextoDeServico=12345678000195\r\nConsultaPrevendaEmTodas=11111111000111\r\n");
    const PerfilInstalacao demo = carregarPerfilInstalacao(QStringLiteral("DEMO"), QStringLiteral("12.345.678/0001-95"));
    EXPECT_TRUE(demo.perguntarCfop5106);
    EXPECT_TRUE(demo.numeroPrevendaComoDigitado);
    EXPECT_TRUE(demo.textoDeServico);
    EXPECT_FALSE(demo.consultaPrevendaEmTodas);
    const PerfilInstalacao outro =
        carregarPerfilInstalacao(QStringLiteral("QUANDISE"), QStringLiteral("11.111.111/0001-11"));
    // QUANDISE had this switch by default; the key now lists only DEMO, so the file's list
    // replaces the default instead of adding to it.
    EXPECT_FALSE(outro.perguntarCfop5106);
    EXPECT_TRUE(outro.numeroPrevendaComoDigitado);
    EXPECT_FALSE(outro.textoDeServico);
    EXPECT_TRUE(outro.consultaPrevendaEmTodas);
}

// The issuer lists of the receipts and of the payment screen's discount:
// read from [Emissores], none by default, matched by the issuer's digits.
TEST_F(ArquivoInstalacao, EmissoresDosComprovantesEDoDescontoPorOrigem) {
    // Pairs a key of the file with a pointer to the member it controls, so that one loop can test
    // every switch. A new issuer switch of this kind needs only one more row.
    struct Caso {
        const char* chave;
        bool PerfilInstalacao::*chaveDoPerfil;
    } casos[] = {
        {"TrocaSeteDias", &PerfilInstalacao::trocaSeteDias},
        {"ComprovanteDescricaoDoServico", &PerfilInstalacao::comprovanteDescricaoDoServico},
        {"ComprovanteDescricao60Colunas", &PerfilInstalacao::comprovanteDescricao60Colunas},
        {"ComprovanteObservacaoDaPrevenda", &PerfilInstalacao::comprovanteObservacaoDaPrevenda},
        {"ComprovanteBibliotecaEpson", &PerfilInstalacao::comprovanteBibliotecaEpson},
        {"ComprovanteBibliotecaBematech", &PerfilInstalacao::comprovanteBibliotecaBematech},
        {"DescontoPercentualQualquerOrigem", &PerfilInstalacao::descontoPercentualQualquerOrigem},
        {"ReciboBaixaSegundaVia", &PerfilInstalacao::reciboBaixaSegundaVia},
    };
    const QString emissor = QStringLiteral("12.345.678/0001-95");
    // No file: no issuer has any of them, whatever its profile.
    for (const Caso& c : casos) {
        EXPECT_FALSE(carregarPerfilInstalacao(QStringLiteral("ZUVRAKE"), emissor).*c.chaveDoPerfil) << c.chave;
        EXPECT_FALSE(carregarPerfilInstalacao(QString(), QStringLiteral("0")).*c.chaveDoPerfil) << c.chave;
    }
    // Each key on its own: only its switch, only for the listed issuers.
    for (const Caso& c : casos) {
        // Adds the key to every failure in this pass, including the last check, which has no
        // message of its own.
        SCOPED_TRACE(c.chave);
        // Each pass overwrites the file, so just one key is present at a time and the others fall
        // back to their empty defaults.
        escrever(QStringLiteral("Instalacao.ini"), QByteArray("[Emissores]\r\n") + c.chave +
                                                       "=11.111.111/0001-11; 12345678000195\r\n");
        const PerfilInstalacao listado = carregarPerfilInstalacao(QStringLiteral("DEMO"), emissor);
        const PerfilInstalacao outro = carregarPerfilInstalacao(QStringLiteral("DEMO"), QStringLiteral("22222222000192"));
        for (const Caso& d : casos) {
            // Compares addresses: c and d are references into the same array, so this is true only
            // for the row whose key was written. Looping by value would make it false for every
            // row.
            EXPECT_EQ(listado.*d.chaveDoPerfil, &d == &c) << d.chave;
            EXPECT_FALSE(outro.*d.chaveDoPerfil) << d.chave;
        }
        // The first entry matches too, and an empty profile code does not get in the way of an
        // issuer match.
        EXPECT_TRUE(carregarPerfilInstalacao(QString(), QStringLiteral("11111111000111")).*c.chaveDoPerfil);
    }
}

// The switches of the NF-e tab, of both recipient forms and of the payment's
// due dates come from the one file and the one login, like every other.
TEST_F(ArquivoInstalacao, FormulariosDaNotaEVencimentosNoMesmoPerfil) {
    const PerfilInstalacao quorvel = carregarPerfilInstalacao(QStringLiteral("QUORVEL"), QString());
    EXPECT_TRUE(quorvel.opcoesNFe.notaSemFinanceiroPrecoLivre);
    EXPECT_TRUE(quorvel.opcoesNFe.descricaoLongaNoCodigo);
    EXPECT_TRUE(quorvel.formDestinatario.semFinanceiroNaNota);
    EXPECT_FALSE(quorvel.destinatario.rotuloFuncionario);
    EXPECT_FALSE(quorvel.doisVencimentosPorIntervalo);

    // The empty key clears only its own list: descricaoLongaNoCodigo, also on by default for
    // QUORVEL, must stay on below. The two issuer keys hold the same number, once punctuated and
    // once bare.
    escrever(QStringLiteral("Instalacao.ini"),
             "[Perfis]\r\nRotuloFuncionario=QUORVEL\r\nNotaSemFinanceiroPrecoLivre=\r\n"
             "[Emissores]\r\nDoisVencimentosPorIntervalo=11.222.333/0001-81\r\nSemVendedorDoCliente=11222333000181\r\n");
    const PerfilInstalacao p = carregarPerfilInstalacao(QStringLiteral("quorvel "), QStringLiteral("11222333000181"));
    EXPECT_FALSE(p.opcoesNFe.notaSemFinanceiroPrecoLivre);
    EXPECT_TRUE(p.opcoesNFe.descricaoLongaNoCodigo);
    // One key names the seller on both recipient forms.
    EXPECT_TRUE(p.formDestinatario.rotuloFuncionario);
    EXPECT_TRUE(p.destinatario.rotuloFuncionario);
    EXPECT_TRUE(p.destinatario.semVendedorDoCliente);
    EXPECT_TRUE(p.doisVencimentosPorIntervalo);
    // Differs from the listed number only in the last digit, so the profile alone does not turn
    // the switch on.
    EXPECT_FALSE(carregarPerfilInstalacao(QStringLiteral("QUORVEL"), QStringLiteral("11222333000182")).doisVencimentosPorIntervalo);
}

} // namespace arquivo_PerfilInstalacaoTest
