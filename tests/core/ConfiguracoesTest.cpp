/*
 * Checks how the till's settings get from Quorvel.ini and from the Configuracao table into two
 * structures, TConfiguracoesPrincipal and TTurno. The QuorvelIni tests write a small file, load it
 * through ArquivoIni and pass it to lerQuorvelIni. The ConfiguracaoDoBanco tests put a row in the
 * table, run lerConfiguracao and compare the fields, for each database the suite is instantiated
 * with. Both readers fill the same two structures, so some tests set a field first to show whether
 * a reader replaces it or leaves it alone. Bad values are expected as an Excecao, in most cases
 * with its exact text.
 */
#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ini/ArquivoIni.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConfiguracoesTest {

// --- Quorvel.ini -----------------------------------------------------------------

class QuorvelIni : public ::testing::Test {
protected:
    // Writes the file (CRLF, as the maker's tools leave it) and reads it.
    void ler(const QByteArray& conteudo) {
        // Tests pass bare "\n" line ends and the replace below turns them into CRLF; text that
        // already had "\r\n" would end up with "\r\r\n". The path is the same on each call, so a
        // later call in a test replaces the file of the earlier one.
        const QString caminho = pasta.filePath(QStringLiteral("Quorvel.ini"));
        QFile f(caminho);
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test would go on with the fields as they were before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(conteudo).replace("\n", "\r\n"));
        // QFile buffers what is written. Without the close before ArquivoIni reads the path, the
        // reader could find an empty or partial file.
        f.close();
        ArquivoIni ini(caminho);
        ini.carregar();
        // An Excecao thrown here passes through to the caller, which is why the tests of refused
        // values put the whole call to ler inside their try block.
        lerQuorvelIni(ini, principal, turno);
    }
    QTemporaryDir pasta;
    // googletest builds a new fixture for each test, so these start at their initial values there.
    // Within one test they are kept from one ler to the next, and a key that leaves its field
    // alone shows the earlier value.
    TConfiguracoesPrincipal principal;
    TTurno turno;
};

// One file with a value in each section read here, so that a key tied to the wrong field shows up
// as a mismatch. Some values are expected as written and others changed: "spooler" becomes
// "SPOOLER", while "Toledo" keeps its small letters.
TEST_F(QuorvelIni, LeAsChavesDoInicioDoTurno) {
    ler("[Porta_Balanca]\nporta=2\n"
        "[MARCA_BALANCA]\ntipo=Toledo\n"
        "[VELOCIDADE_PORTA_BALANCA]\nvelocidade=4800\n"
        "[IMP_KELV]\nflag=spooler\n"
        "[PORTAIMP_KELV]\nporta=usb\n"
        "[PosPrinter_KELV]\nModelo=5\n"
        "[VELOCIDADE PORTA EPSON]\nvelocidade=115200\n"
        "[numeroTokenCertificado]\nnumeroToken=000002\n"
        "[dllIntegracaoNF]\nintegrador=2\n"
        "[CAMINHO IMPRESSORA EPSON]\ncaminho=C:\\Epson\\Impressora\n"
        "[IMP_FISCAL]\nflag=nao\n"
        "[CAIXA]\nnumero=7\n"
        "[FOCONAPREVENDA]\nflag=S\n");
    // The scale's port and speed stay text even though they look like numbers; the printer model
    // and the integrator below are compared as integers.
    EXPECT_EQ(principal.portaBalanca, QStringLiteral("2"));
    EXPECT_EQ(principal.marcaBalanca, QStringLiteral("Toledo"));
    EXPECT_EQ(principal.velocidadePortaBalanca, QStringLiteral("4800"));
    EXPECT_EQ(principal.modeloImpressora, QStringLiteral("SPOOLER"));
    EXPECT_EQ(turno.portaDaImpressora, QStringLiteral("USB"));
    EXPECT_EQ(principal.driveSpooler, 5);
    EXPECT_EQ(turno.velocidadeImpressoraEpson, QStringLiteral("115200"));
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000002"));
    EXPECT_EQ(principal.dllEnvio, 2);
    EXPECT_EQ(turno.caminhoImpressoraEpson, QStringLiteral("C:\\Epson\\Impressora"));
    EXPECT_EQ(turno.flagImpFiscal, QStringLiteral("NAO"));
    // The till number is text padded to two digits, so 7 in the file is expected as "07".
    EXPECT_EQ(principal.numeroDoCaixaECF, QStringLiteral("07"));
    EXPECT_TRUE(principal.focoNoEditPreVenda);
}

TEST_F(QuorvelIni, ChavesAusentesOuVaziasDaoOsPadroes) {
    // The value is set before reading because a file without Modelo must leave the field as it is:
    // 8 has to come back as 8 below, not as the 3 of a structure nobody has set.
    principal.driveSpooler = 8;   // the printer component's current model
    ler("[numeroTokenCertificado]\nnumeroToken=\n"
        "[CAIXA]\nnumero=\n");
    EXPECT_EQ(principal.dllEnvio, 1);
    // The key is present but empty, and that gives the same default as a missing key.
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000001"));
    EXPECT_EQ(principal.driveSpooler, 8);
    // No till number yet: the shift start takes the next free one.
    EXPECT_TRUE(principal.numeroDoCaixaECF.isEmpty());
    EXPECT_TRUE(principal.modeloImpressora.isEmpty());
    EXPECT_TRUE(principal.marcaBalanca.isEmpty());
    EXPECT_FALSE(principal.focoNoEditPreVenda);
}

TEST_F(QuorvelIni, ArquivoAusenteDaOsPadroes) {
    ArquivoIni ini(pasta.filePath(QStringLiteral("nao_existe.ini")));
    // Loading a path that does not exist must not throw; the reader then works on an object
    // without keys and the defaults come out.
    ini.carregar();
    lerQuorvelIni(ini, principal, turno);
    EXPECT_EQ(principal.dllEnvio, 1);
    // Nothing set driveSpooler beforehand in this test, so 3 is expected here, where the previous
    // test expects the 8 it had put there.
    EXPECT_EQ(principal.driveSpooler, 3);
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000001"));
}

TEST_F(QuorvelIni, NumeroDoCaixaComDoisDigitos) {
    // The number is rewritten rather than just padded: "007" loses a zero and becomes "07", and
    // "123" stays at three digits. A minus sign stays outside the padding ("-5" gives "-05"), a
    // plus sign is dropped ("+4" gives "04"), and an empty value stays empty instead of becoming
    // "00".
    const std::pair<const char*, const char*> casos[] = {
        {"3", "03"}, {"12", "12"}, {"007", "07"}, {"123", "123"}, {"0", "00"}, {"-5", "-05"}, {"+4", "04"},
        {"", ""},
    };
    for (const auto& [numero, esperado] : casos) {
        EXPECT_EQ(formatarNumeroCaixa(QString::fromUtf8(numero)), QString::fromUtf8(esperado)) << numero;
        // Starting from a QByteArray makes the + signs join text; two plain char pointers could
        // not be added. Each number is checked twice, by formatarNumeroCaixa alone and through the
        // file, so the two paths must agree.
        ler(QByteArray("[CAIXA]\nnumero=") + numero + "\n");
        EXPECT_EQ(principal.numeroDoCaixaECF, QString::fromUtf8(esperado)) << numero;
    }
    // Blanks around the value are the file's, not the number's.
    ler("[CAIXA]\nnumero= 3 \n");
    EXPECT_EQ(principal.numeroDoCaixaECF, QStringLiteral("03"));
}

// A value that is not a whole number was taken as till 1 (or as its leading
// digits): this till's shifts and sales went into another till's rows. It is
// refused, naming the file, the key and the value.
TEST_F(QuorvelIni, NumeroDoCaixaQueNaoEhNumeroRecusado) {
    // The list covers letters, trailing letters, hexadecimal, both decimal marks, an inner blank
    // and a doubled sign. 99999999999 is made of digits alone but does not fit in a 32-bit
    // integer, so it must be refused too rather than wrapped or cut.
    for (const char* numero : {"abc", "3a", "2a", "0x10", "1,5", "1.5", "3 4", "99999999999", "--3"}) {
        SCOPED_TRACE(numero);
        const QString esperado = QStringLiteral("O número do caixa no Quorvel.ini ([CAIXA] numero) é \"%1\", que não é um "
                                                "número inteiro. Escreva nessa chave o número deste caixa, só com "
                                                "algarismos (por exemplo, numero=2).")
                                     .arg(QString::fromUtf8(numero));
        // A known mark, so that if a value is wrongly accepted the failure message tells whether
        // the field was rewritten or still holds "anterior".
        principal.numeroDoCaixaECF = QStringLiteral("anterior");
        try {
            ler(QByteArray("[CAIXA]\nnumero=") + numero + "\n");
            // Reached when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
            // values are still tried.
            ADD_FAILURE() << "aceito como " << principal.numeroDoCaixaECF.toStdString();
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), esperado);
        }
    }
}

// The other whole numbers of the file pick a device, a program or a wait:
// [PosPrinter_KELV] Modelo «1O» (a letter O for the zero of 10) was read the
// Windows way as 1, the Epson command set for a printer of another maker;
// «0x10» as 0, plain text. Each is read as the till number is: blanks around
// and a sign are the file's, empty or missing is the default, anything else
// is refused naming the file, the key and the value.
TEST_F(QuorvelIni, NumerosDoArquivoSoComAlgarismos) {
    // One row for each key checked the same way; lido fetches the field the key fills, for the
    // message shown when a bad value is accepted.
    struct Chave {
        const char* secao;
        const char* chave;
        std::function<int()> lido;
    };
    // The lambdas capture the fixture and not a value, so they read the field at the moment they
    // are called, after ler has run.
    const Chave chaves[] = {
        {"PosPrinter_KELV", "Modelo", [this] { return principal.driveSpooler; }},
        {"dllIntegracaoNF", "integrador", [this] { return principal.dllEnvio; }},
        {"IMP_KELV", "TempoLimite", [this] { return principal.tempoLimiteImpressora; }},
    };
    for (const Chave& k : chaves) {
        // The start of the file for this key, up to the equals sign. For the first row it is
        // "[PosPrinter_KELV]\nModelo=", and each bad value is added to it below.
        const QByteArray cabeca = QByteArray("[") + k.secao + "]\n" + k.chave + "=";
        // Besides the kinds of bad text tried for the till number, a "+" with no digit after it
        // must be refused: a sign is accepted, but not in place of the number.
        for (const char* valor : {"1O", "2a", "0x10", "1,5", "1.5", "abc", "3 4", "99999999999", "--3", "+"}) {
            SCOPED_TRACE(std::string(k.chave) + "=" + valor);
            try {
                ler(cabeca + valor + "\n");
                ADD_FAILURE() << "aceito como " << k.lido();
            } catch (const Excecao& e) {
                // The arg call with three texts fills the places in one pass, so a value that
                // itself held something like "%1" would not be expanded again.
                EXPECT_EQ(e.mensagem(), QStringLiteral("O valor de [%1] %2 no Quorvel.ini é \"%3\", que não é um "
                                                       "número inteiro. Corrija essa chave, só com algarismos.")
                                            .arg(QString::fromLatin1(k.secao), QString::fromLatin1(k.chave),
                                                 QString::fromLatin1(valor)));
            }
        }
    }
    // What the file may hold: blanks around, a sign, empty (the default).
    const struct {
        const char* conteudo;
        // The values expected after reading, in the order of the keys above. A wait outside 1 to
        // 120 is brought to the nearest end instead of being refused: 500 gives 120 and -5 gives
        // 1. A missing or empty TempoLimite gives 5.
        int modelo, integrador, tempo;
    } validos[] = {
        {"[PosPrinter_KELV]\nModelo= 10 \n[dllIntegracaoNF]\nintegrador=+2\n[IMP_KELV]\nTempoLimite=30\n", 10, 2, 30},
        {"[PosPrinter_KELV]\nModelo=\n[dllIntegracaoNF]\nintegrador=\n[IMP_KELV]\nTempoLimite=\n", 3, 1, 5},
        {"[IMP_KELV]\nTempoLimite=500\n", 3, 1, 120},
        {"[IMP_KELV]\nTempoLimite=-5\n", 3, 1, 1},
    };
    for (const auto& v : validos) {
        SCOPED_TRACE(v.conteudo);
        // The reset is needed because a file without Modelo keeps the field's current value.
        // Without it the 10 read from the first row could still be there in the last two, which
        // have no Modelo and expect 3.
        principal = TConfiguracoesPrincipal{};
        ler(v.conteudo);
        EXPECT_EQ(principal.driveSpooler, v.modelo);
        EXPECT_EQ(principal.dllEnvio, v.integrador);
        EXPECT_EQ(principal.tempoLimiteImpressora, v.tempo);
    }
}

// The CSC identifier goes to the NF-e component and into each NFC-e's QR
// code. «1a», «0x1» or «0» were handed on as written (no CSC the authoriser
// knows), and «1», «0001» and « 1 » went out in three forms for one CSC. It is
// a number of up to six digits, handed in one form; anything else is refused
// naming the key.
TEST_F(QuorvelIni, IdentificadorDoCSCUmNumeroEmSeisAlgarismos) {
    // The value is normalised to six digits with leading zeros: "1", "0001" and " 1 " all come out
    // as "000001", and "+7" as "000007". An empty key is not an error and gives "000001".
    const std::pair<const char*, const char*> validos[] = {
        {"1", "000001"},      {"0001", "000001"}, {" 1 ", "000001"}, {"000002", "000002"},
        {"+7", "000007"},     {"123456", "123456"}, {"", "000001"},
    };
    for (const auto& [valor, esperado] : validos) {
        SCOPED_TRACE(valor);
        ler(QByteArray("[numeroTokenCertificado]\nnumeroToken=") + valor + "\n");
        EXPECT_EQ(turno.idTokenCSC, QString::fromLatin1(esperado));
    }
    // The range is 1 to 999999, narrower than for the other numbers: "0" and "-1" are whole
    // numbers, accepted as a till number, but refused here. "1234567" is refused for having seven
    // digits.
    for (const char* valor : {"1a", "0x1", "0", "-1", "1234567", "abc", "1,0", "1 2", "+"}) {
        SCOPED_TRACE(valor);
        // Put back before each value because turno lives through the whole loop; the failure
        // message would otherwise show what an earlier round left.
        turno.idTokenCSC = QStringLiteral("anterior");
        try {
            ler(QByteArray("[numeroTokenCertificado]\nnumeroToken=") + valor + "\n");
            ADD_FAILURE() << "aceito como " << turno.idTokenCSC.toStdString();
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(),
                      QStringLiteral("O identificador do CSC no Quorvel.ini ([numeroTokenCertificado] numeroToken) é "
                                     "\"%1\", que não é um número de 1 a 999999. Escreva nessa chave o "
                                     "identificador do CSC da NFC-e, só com algarismos (por exemplo, "
                                     "numeroToken=000001).")
                          .arg(QString::fromLatin1(valor)));
        }
    }
}

TEST_F(QuorvelIni, FocoNaPrevendaSoComSMaiusculo) {
    // The match is exact: "s" and "SIM" do not turn the option on. The switches read from the
    // Configuracao table are looser and accept a small letter.
    const std::pair<const char*, bool> casos[] = {{"S", true}, {"s", false}, {"SIM", false}, {"N", false}, {"", false}};
    for (const auto& [flag, esperado] : casos) {
        // The field starts as the opposite of what is expected, so the test fails if the reader
        // leaves it untouched. With the empty flag it starts true and must become false, so here
        // an empty key is written as false and does not keep the old value.
        principal.focoNoEditPreVenda = !esperado;
        ler(QByteArray("[FOCONAPREVENDA]\nflag=") + flag + "\n");
        EXPECT_EQ(principal.focoNoEditPreVenda, esperado) << flag;
    }
}

// --- Configuracao -------------------------------------------------------------------

namespace {

using Colunas = std::vector<std::pair<QString, QVariant>>;

// Inserts a row holding the given columns and no others; an empty list gives "INSERT INTO
// Configuracao (cdConfiguracao) VALUES (:cdConfiguracao)". Each name goes into the SQL text and
// also serves as its parameter's name, so it must be a plain identifier, must not repeat, and must
// not be cdConfiguracao, which is already there. The values are bound, never written into the
// text.
void inserirConfiguracao(db::Conexao& c, int codigo, const Colunas& colunas) {
    QString nomes = QStringLiteral("cdConfiguracao");
    QString valores = QStringLiteral(":cdConfiguracao");
    for (const auto& [nome, valor] : colunas) {
        nomes += QStringLiteral(", ") + nome;
        valores += QStringLiteral(", :") + nome;
    }
    db::Query q(c);
    q.setSQL(QStringLiteral("INSERT INTO Configuracao (%1) VALUES (%2)").arg(nomes, valores));
    q.param(QStringLiteral("cdConfiguracao"), codigo);
    for (const auto& [nome, valor] : colunas) q.param(nome, valor);
    q.execSQL();
}

// Changes one column of row 1, which must have been inserted before: with no such row the UPDATE
// matches nothing and the test would go on with the old data.
void mudarColuna(db::Conexao& c, const QString& coluna, const QVariant& valor) {
    db::Query q(c);
    q.setSQL(QStringLiteral("UPDATE Configuracao SET %1 = :valor WHERE cdConfiguracao = 1").arg(coluna));
    // A null QVariant is sent as SQL NULL. The loops below use this to clear a column once its
    // case is done.
    if (valor.isNull())
        q.paramNulo(QStringLiteral("valor"));
    else
        q.param(QStringLiteral("valor"), valor);
    q.execSQL();
}

QString repetir(const char* texto, int vezes) { return QString::fromUtf8(texto).repeated(vezes); }

} // namespace

// The base class provides conexao() and the database parameter, so each TEST_P below runs once for
// each database it is instantiated with. The two structures are new for each run; tests that loop
// over cases declare their own inside the loop.
class ConfiguracaoDoBanco : public TesteEmBanco {
protected:
    TConfiguracoesPrincipal principal;
    TTurno turno;
};

TEST_P(ConfiguracaoDoBanco, CopiaALinhaComAsRegras) {
    // The length is given because the bytes contain zeros. Without it the constructor would stop
    // at the first one and keep 4 bytes of the 12, and the comparison further down would no longer
    // show that binary data survives the trip through the database.
    const QByteArray logo("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12);
    // A filled row, read once. Most values should arrive as stored; the ones that should not are
    // the reason for the odd-looking pairs here, such as tipoEnvioNFC 3 against an expected 4, or
    // the company name and the city, which are longer than their fields.
    inserirConfiguracao(conexao(), 1, {
        {QStringLiteral("dsCSC"), QStringLiteral("ABCDEF0123456789")},
        {QStringLiteral("tipoEnvioNFC"), 3},
        {QStringLiteral("dsDiasAtrazo"), 30},
        {QStringLiteral("dsPorcDesconto"), 7.5},
        {QStringLiteral("dsBloqEstqNegativo"), QStringLiteral("N")},
        {QStringLiteral("nrLimiteCredito"), 1500.25},
        {QStringLiteral("dsMenPromocional"), QStringLiteral("VOLTE SEMPRE")},
        {QStringLiteral("dsGaveta"), QStringLiteral("S")},
        {QStringLiteral("nrMaxQtd"), 999.5},
        {QStringLiteral("nmEmpresa"), QString(repetir("MERCADO ", 7) + QStringLiteral("BOM"))},  // 59 characters
        {QStringLiteral("Codigo_Municipio"), QStringLiteral("2800308")},
        {QStringLiteral("tpEmpresa"), QStringLiteral("S")},
        {QStringLiteral("Campo_4"), QStringLiteral("S")},
        {QStringLiteral("CasasPreco"), 3},
        {QStringLiteral("CasasQtd"), 2},
        {QStringLiteral("LogoMarca"), logo},
        {QStringLiteral("Campo_50"), QStringLiteral("R")},
        {QStringLiteral("dsUf"), QStringLiteral("SE")},
        {QStringLiteral("Campo_8"), QStringLiteral("H")},
        {QStringLiteral("Campo_19"), QStringLiteral("quilb")},
        {QStringLiteral("Campo_15"), QStringLiteral("1")},
        {QStringLiteral("nrQtdViaTef"), 2},
        {QStringLiteral("CAMPO_16"), 1},
        {QStringLiteral("Campo_27"), QStringLiteral("D")},
        {QStringLiteral("Campo_47"), QStringLiteral("s")},
        {QStringLiteral("Campo_56"), QStringLiteral("S")},
        {QStringLiteral("Campo_21"), QStringLiteral("S")},
        {QStringLiteral("Campo_28"), QStringLiteral("S")},
        {QStringLiteral("Campo_38"), QStringLiteral("0")},
        {QStringLiteral("Campo_39"), QStringLiteral("1")},
        {QStringLiteral("UsaDulmDelivery"), 1},
        {QStringLiteral("dsEmail"), QStringLiteral("loja@exemplo.com.br")},
        {QStringLiteral("Campo_17"), 2},
        {QStringLiteral("Certificado"), QStringLiteral("LOJA LTDA:12345678000199")},
        {QStringLiteral("USUARIOPROXY"), QStringLiteral("caixa")},
        {QStringLiteral("SENHAPROXY"), QStringLiteral("segredo")},
        {QStringLiteral("PROXY"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("ControleBancario"), 0},
        {QStringLiteral("campo_45"), QStringLiteral("S")},
        {QStringLiteral("dsCGC"), QStringLiteral("12345678000199")},
        {QStringLiteral("dsRazaoSocial"), QStringLiteral("MERCADO BOM PRECO LTDA")},
        {QStringLiteral("dsLogradouro"), QStringLiteral("RUA DA FRENTE")},
        {QStringLiteral("dsNumero"), QStringLiteral("100")},
        {QStringLiteral("dsBairro"), QStringLiteral("CENTRO")},
        // 33 characters: the field keeps 30, the "," is lost
        {QStringLiteral("dsCidade"), QStringLiteral("SAO JOSE DO RIO PRETO DOS CAMPOS")},
        {QStringLiteral("dsCEP"), QStringLiteral("49010-020")},
        {QStringLiteral("IEMunicipal"), QStringLiteral("123")},
        {QStringLiteral("dstelefone"), QStringLiteral("(79) 3211-0000")},
        {QStringLiteral("dsInscricao"), QStringLiteral("27123456")},
        {QStringLiteral("Campo_34"), QStringLiteral("N")},
        {QStringLiteral("danfeDuasLinhas"), 1},
        {QStringLiteral("dsMudaPreco"), QStringLiteral("S")},
        {QStringLiteral("habilitaLoteValidade"), 1},
        {QStringLiteral("Campo_49"), QStringLiteral("B")},
        {QStringLiteral("dsImprimePedido"), QStringLiteral("S")},
        {QStringLiteral("campo_26"), QStringLiteral("S")},
        {QStringLiteral("DescontoCliente"), 0},
        {QStringLiteral("ConferenciaPrevenda"), 1},
        {QStringLiteral("BloqueiaPrevenda"), 0},
        {QStringLiteral("boAtacarejo"), 1},
        {QStringLiteral("Campo_6"), QStringLiteral("1")},
    });
    // The table supplies the CSC and the file supplies its identifier, both kept in turno. The
    // identifier is set first, as when the file is read before the table, and lerConfiguracao must
    // leave it alone.
    turno.idTokenCSC = QStringLiteral("000002");   // from Quorvel.ini
    lerConfiguracao(conexao(), principal, turno);

    EXPECT_EQ(turno.tokenCSC, QStringLiteral("ABCDEF0123456789"));
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000002"));
    // 3 in the column is read as 4, while 4 and 5 are kept as they are, as the single-column cases
    // below show.
    EXPECT_EQ(principal.tipoDanfNfc, 4);
    EXPECT_EQ(principal.vdtBloqueio, 30);
    EXPECT_DOUBLE_EQ(principal.descontoPermitido, 7.5);
    EXPECT_EQ(principal.vEstqNegativo, QStringLiteral("N"));
    // Exact equality works here because 1500.25 has an exact binary form, so binding it as a
    // double loses nothing before it becomes a Currency.
    EXPECT_EQ(principal.vLimiteCredito, *Currency::deTexto(u"1500.25"));
    EXPECT_EQ(principal.vMensagemPromocional, QStringLiteral("VOLTE SEMPRE"));
    EXPECT_EQ(principal.vGaveta, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(principal.vMaxQtd, 999.5);
    // The name is cut to 50 characters: six times "MERCADO " makes 48, and the first two letters
    // of the seventh complete it.
    EXPECT_EQ(principal.nomeFantasiaEmitente, repetir("MERCADO ", 6) + QStringLiteral("ME"));
    EXPECT_EQ(principal.cdMunicipioDoEmitente, QStringLiteral("2800308"));
    // Taken from the first two characters of the municipality code, 2800308, and not from dsUf,
    // which is stored in the row as "SE".
    EXPECT_EQ(principal.cUF, QStringLiteral("28"));
    EXPECT_EQ(principal.vTipoEmpresa, QStringLiteral("S"));
    EXPECT_TRUE(principal.cadastrarCehque);
    EXPECT_EQ(principal.vCasasPreco, 3);
    EXPECT_EQ(principal.vCasasPreco_old, 3);
    EXPECT_EQ(principal.vCasasQtd, 2);
    EXPECT_EQ(principal.vLogoMarca, logo);
    EXPECT_EQ(principal.vLogoFormato, QStringLiteral("R"));
    EXPECT_EQ(principal.vEstado, QStringLiteral("SE"));
    EXPECT_EQ(principal.tipoAtividade, QStringLiteral("H"));
    // "quilb" in Campo_19 is replaced by this name, whatever its case. The match is on the whole
    // text: "QUILB2" is kept as stored, as the cases below check.
    EXPECT_EQ(principal.vEmpresa, QStringLiteral("BREXU"));
    EXPECT_EQ(principal.vTipoNF, QStringLiteral("1"));
    EXPECT_EQ(principal.numeroDeViasTEF, 2);
    EXPECT_EQ(principal.vTeste_do_Financeiro, QStringLiteral("1"));
    EXPECT_EQ(principal.vBaixaAutomatica_Credito, QStringLiteral("D"));
    EXPECT_TRUE(principal.forcarNumeroPedido);    // "s" reads as "S", as another program may write it
    EXPECT_EQ(principal.baixarSomenteNrQtdContab, QStringLiteral("S"));
    EXPECT_EQ(principal.clienteConserssionaria, QStringLiteral("S"));
    EXPECT_EQ(principal.imprimirPromissoria, QStringLiteral("S"));
    // Campo_38 and Campo_39 work the other way round from the "S" switches: "0" turns the option
    // on and "1" turns it off, so the stored "0" and "1" give true here and false on the next
    // line.
    EXPECT_TRUE(principal.mostrarDescontoItemPrevenda);
    EXPECT_FALSE(principal.imprimeCancelamentoTela);
    EXPECT_TRUE(principal.UsaDulmDelivery);
    EXPECT_EQ(principal.emailEmitente, QStringLiteral("loja@exemplo.com.br"));
    EXPECT_EQ(turno.ambienteNFe, 2);
    EXPECT_EQ(turno.certificadoDigital, QStringLiteral("LOJA LTDA:12345678000199"));
    EXPECT_EQ(turno.proxyUsuario, QStringLiteral("caixa"));
    EXPECT_EQ(turno.proxySenha, QStringLiteral("segredo"));
    EXPECT_EQ(turno.proxyNFe, QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(principal.usa_Controle_Bancario);
    EXPECT_EQ(principal.destacarIcmsNotaDeCupom, QStringLiteral("S"));
    EXPECT_EQ(principal.CNPJ_Emitente, QStringLiteral("12345678000199"));
    EXPECT_EQ(principal.razaoSocialEmitente, QStringLiteral("MERCADO BOM PRECO LTDA"));
    EXPECT_EQ(principal.enderecoEmitente, QStringLiteral("RUA DA FRENTE"));
    EXPECT_EQ(principal.numeroLogradouroEmitente, QStringLiteral("100"));
    EXPECT_EQ(principal.bairroEmitente, QStringLiteral("CENTRO"));
    // The comma is added first and the cut comes after. The 32 characters of the city plus the
    // comma make 33, and keeping 30 drops the last two letters as well as the comma.
    EXPECT_EQ(principal.cidadeEmitente, QStringLiteral("SAO JOSE DO RIO PRETO DOS CAMP"));
    EXPECT_EQ(principal.cepEmitente, QStringLiteral("49010-020"));
    EXPECT_EQ(principal.IM_Emitente, QStringLiteral("123"));
    EXPECT_EQ(principal.foneEmitente, QStringLiteral("(79) 3211-0000"));
    EXPECT_EQ(principal.IE_Emitente, QStringLiteral("27123456"));
    EXPECT_EQ(principal.vAtacadista, QStringLiteral("N"));
    EXPECT_TRUE(principal.danfeDuasLinhas);
    EXPECT_TRUE(principal.liberarPrecoVenda);
    EXPECT_TRUE(principal.usarLoteValidade);
    EXPECT_EQ(principal.tipoCampoDanf, QStringLiteral("B"));
    EXPECT_EQ(principal.vImprimePedido, QStringLiteral("S"));
    EXPECT_EQ(principal.vPergKELV100, QStringLiteral("S"));
    EXPECT_FALSE(principal.vDescontoCliente);
    EXPECT_TRUE(principal.vConferencia);
    EXPECT_FALSE(principal.vPreVendaEmUso);
    EXPECT_TRUE(principal.isAtacarejo);
    EXPECT_EQ(principal.vTipoCodigoBalanca, 1);
}

TEST_P(ConfiguracaoDoBanco, LinhaSoComOCodigoLeVaziosEZeros) {
    // The other columns are left out of the INSERT. The reader has to turn empty columns into
    // empty text, zero or false without failing.
    inserirConfiguracao(conexao(), 1, {});
    lerConfiguracao(conexao(), principal, turno);
    EXPECT_TRUE(turno.tokenCSC.isEmpty());
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000001"));
    EXPECT_EQ(principal.tipoDanfNfc, 0);
    EXPECT_EQ(principal.vTipoCodigoBalanca, 0);
    // The comma is added even when there is no city, so the field is not empty in this case and
    // code that tests it for emptiness would not notice the missing name.
    EXPECT_EQ(principal.cidadeEmitente, QStringLiteral(","));
    EXPECT_TRUE(principal.cUF.isEmpty());
    EXPECT_TRUE(principal.vEmpresa.isEmpty());
    EXPECT_TRUE(principal.vLogoMarca.isEmpty());
    EXPECT_EQ(principal.descontoPermitido, 0.0);
    EXPECT_FALSE(principal.cadastrarCehque);
    // These two options are on when the column holds "0", so an empty column must not be taken for
    // zero: with NULL both stay off, even though Campo_6 left empty is read as the number 0.
    EXPECT_FALSE(principal.mostrarDescontoItemPrevenda);
    EXPECT_FALSE(principal.imprimeCancelamentoTela);
    EXPECT_FALSE(principal.UsaDulmDelivery);
    EXPECT_FALSE(principal.usarLoteValidade);
}

TEST_P(ConfiguracaoDoBanco, CasosDeUmaColunaSo) {
    // One column, the value put in it, and the check to run on what was read.
    struct Caso {
        const char* coluna;
        QVariant valor;
        std::function<void(const TConfiguracoesPrincipal&)> verificar;
    };
    using P = const TConfiguracoesPrincipal&;
    // The city cases sit around the 30-character limit: 29 letters leave room for the comma, 30 do
    // not, and 45 are cut to 30. An empty Campo_6 is read as 0, unlike text that is not a number,
    // which is refused in a later test.
    const Caso casos[] = {
        {"tipoEnvioNFC", 3, [](P p) { EXPECT_EQ(p.tipoDanfNfc, 4); }},
        {"tipoEnvioNFC", 5, [](P p) { EXPECT_EQ(p.tipoDanfNfc, 5); }},
        {"tipoEnvioNFC", 4, [](P p) { EXPECT_EQ(p.tipoDanfNfc, 4); }},
        {"dsCidade", QStringLiteral("ARACAJU"), [](P p) { EXPECT_EQ(p.cidadeEmitente, QStringLiteral("ARACAJU,")); }},
        {"dsCidade", repetir("A", 29), [](P p) { EXPECT_EQ(p.cidadeEmitente, repetir("A", 29) + u','); }},
        {"dsCidade", repetir("B", 30), [](P p) { EXPECT_EQ(p.cidadeEmitente, repetir("B", 30)); }},
        {"dsCidade", repetir("C", 45), [](P p) { EXPECT_EQ(p.cidadeEmitente, repetir("C", 30)); }},
        {"Campo_19", QStringLiteral("Quilb"), [](P p) { EXPECT_EQ(p.vEmpresa, QStringLiteral("BREXU")); }},
        {"Campo_19", QStringLiteral("QUILB2"), [](P p) { EXPECT_EQ(p.vEmpresa, QStringLiteral("QUILB2")); }},
        {"Campo_19", QStringLiteral("brexu"), [](P p) { EXPECT_EQ(p.vEmpresa, QStringLiteral("brexu")); }},
        {"Campo_4", QStringLiteral("N"), [](P p) { EXPECT_FALSE(p.cadastrarCehque); }},
        {"Campo_38", QStringLiteral("1"), [](P p) { EXPECT_FALSE(p.mostrarDescontoItemPrevenda); }},
        {"Campo_39", QStringLiteral("0"), [](P p) { EXPECT_TRUE(p.imprimeCancelamentoTela); }},
        {"dsMudaPreco", QStringLiteral("N"), [](P p) { EXPECT_FALSE(p.liberarPrecoVenda); }},
        {"Campo_6", QStringLiteral(""), [](P p) { EXPECT_EQ(p.vTipoCodigoBalanca, 0); }},
        {"Codigo_Municipio", QStringLiteral("5"), [](P p) { EXPECT_EQ(p.cUF, QStringLiteral("5")); }},
        {"nmEmpresa", repetir("X", 50), [](P p) { EXPECT_EQ(p.nomeFantasiaEmitente, repetir("X", 50)); }},
    };
    inserirConfiguracao(conexao(), 1, {});
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " = " + c.valor.toString().toStdString());
        mudarColuna(conexao(), QString::fromUtf8(c.coluna), c.valor);
        // New structures for each case, so that a field the reader failed to set cannot pass with
        // the value left by the case before.
        TConfiguracoesPrincipal p;
        TTurno t;
        lerConfiguracao(conexao(), p, t);
        c.verificar(p);
        // Back to NULL, so that the next case differs from the empty row in its own column alone.
        mudarColuna(conexao(), QString::fromUtf8(c.coluna), QVariant());
    }
}

// The shop's one-letter marks as another program may write them: in small
// letters they read as in capitals, so every rule comparing them with "S"
// (Simples Nacional, negative stock, the drawer, wholesale, the coupon's
// ICMS...) takes them.
TEST_P(ConfiguracaoDoBanco, MarcasDeOutroPrograma) {
    struct Caso {
        const char* coluna;
        std::function<QString(const TConfiguracoesPrincipal&)> lido;
    };
    using P = const TConfiguracoesPrincipal&;
    // All of these are text fields, expected as the capital "S" whichever way the mark was stored,
    // because code that uses them compares with that letter.
    const Caso casos[] = {
        {"tpEmpresa", [](P p) { return p.vTipoEmpresa; }},
        {"dsBloqEstqNegativo", [](P p) { return p.vEstqNegativo; }},
        {"dsGaveta", [](P p) { return p.vGaveta; }},
        {"Campo_34", [](P p) { return p.vAtacadista; }},
        {"Campo_56", [](P p) { return p.baixarSomenteNrQtdContab; }},
        {"Campo_28", [](P p) { return p.imprimirPromissoria; }},
        {"dsImprimePedido", [](P p) { return p.vImprimePedido; }},
        {"campo_26", [](P p) { return p.vPergKELV100; }},
        {"campo_45", [](P p) { return p.destacarIcmsNotaDeCupom; }},
    };
    inserirConfiguracao(conexao(), 1, {});
    for (const Caso& c : casos) {
        for (const char* marca : {"s", "S"}) {
            SCOPED_TRACE(std::string(c.coluna) + " = " + marca);
            mudarColuna(conexao(), QString::fromUtf8(c.coluna), QString::fromLatin1(marca));
            TConfiguracoesPrincipal p;
            TTurno t;
            lerConfiguracao(conexao(), p, t);
            EXPECT_EQ(c.lido(p), QStringLiteral("S"));
        }
        mudarColuna(conexao(), QString::fromUtf8(c.coluna), QVariant());
    }
}

// The switches read as "S" (or "0") as another program may write them: in
// small letters, with a trailing blank. The receipt of a settlement reads
// Campo_4 so too; the login took only the exact letter, so the same shop
// registered cheques on one screen and not on the other.
TEST_P(ConfiguracaoDoBanco, ChavesDeOutroPrograma) {
    struct Caso {
        const char* coluna;
        std::function<bool(const TConfiguracoesPrincipal&)> lido;
        // The stored text that means yes for this column: "S" for the first three rows, "0" for
        // the two inverted ones.
        const char* sim;
    };
    using P = const TConfiguracoesPrincipal&;
    const Caso casos[] = {
        {"Campo_4", [](P p) { return p.cadastrarCehque; }, "S"},
        {"Campo_47", [](P p) { return p.forcarNumeroPedido; }, "S"},
        {"dsMudaPreco", [](P p) { return p.liberarPrecoVenda; }, "S"},
        {"Campo_38", [](P p) { return p.mostrarDescontoItemPrevenda; }, "0"},
        {"Campo_39", [](P p) { return p.imprimeCancelamentoTela; }, "0"},
    };
    inserirConfiguracao(conexao(), 1, {});
    for (const Caso& c : casos) {
        const QString sim = QString::fromLatin1(c.sim);
        // For "0" the small-letter form is the same text, so those columns get two distinct forms
        // instead of three. The last element is wrapped in QString because the list needs a single
        // type, and joining with + may yield a different one when Qt's string builder is on.
        for (const QString& marca : {sim, sim.toLower(), QString(sim + u' ')}) {
            SCOPED_TRACE(std::string(c.coluna) + " = '" + marca.toStdString() + "'");
            mudarColuna(conexao(), QString::fromUtf8(c.coluna), marca);
            TConfiguracoesPrincipal p;
            TTurno t;
            lerConfiguracao(conexao(), p, t);
            EXPECT_TRUE(c.lido(p));
        }
        mudarColuna(conexao(), QString::fromUtf8(c.coluna), QVariant());
    }
}

TEST_P(ConfiguracaoDoBanco, SemALinha1AvisaEmPortugues) {
    // The table is not empty: it has a row with another code and a name. A reader that took
    // whatever row came first would pass without an error and be caught here.
    inserirConfiguracao(conexao(), 2, {{QStringLiteral("nmEmpresa"), QStringLiteral("OUTRA")}});
    try {
        lerConfiguracao(conexao(), principal, turno);
        FAIL() << "a falta da linha 1 deveria ser avisada";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Configuracao"))) << e.what();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("linha de código 1"))) << e.what();
    }
    // The name of row 2 must not have reached the structure before the exception.
    EXPECT_TRUE(principal.nomeFantasiaEmitente.isEmpty());
}

TEST_P(ConfiguracaoDoBanco, NumeroEmTextoInvalidoAvisaComOnomeDaColuna) {
    // Campo_6 is a text column read as a number. Empty text counts as 0, but letters are an error
    // that has to name the column and quote the value; the rest of the wording is left free by
    // checking with contains.
    inserirConfiguracao(conexao(), 1, {{QStringLiteral("Campo_6"), QStringLiteral("AB")}});
    try {
        lerConfiguracao(conexao(), principal, turno);
        FAIL() << "Campo_6 não numérico deveria ser avisado";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Campo_6"))) << e.what();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("\"AB\""))) << e.what();
    }
}

// The NF-e environment: 2 is homologation, 1, 3 and 4 production (3 through
// SVC-AN, 4 in contingency). Any other number (5, 9, -1) was taken by the
// resend as production, by the A4 DANFE as no contingency and by the
// correction letter as not homologation, with no word. It is refused naming
// the column; NULL and 0 stay the row never set, as before.
TEST_P(ConfiguracaoDoBanco, AmbienteDaNFeSoDeUmAQuatro) {
    inserirConfiguracao(conexao(), 1, {});
    // NULL and 0 both come out as 0 and are accepted, so code that receives ambienteNFe has to be
    // ready for 0 as well as for 1 to 4.
    const std::pair<QVariant, int> validos[] = {
        {QVariant(), 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
    };
    for (const auto& [valor, esperado] : validos) {
        SCOPED_TRACE(valor.toString().toStdString());
        mudarColuna(conexao(), QStringLiteral("Campo_17"), valor);
        TConfiguracoesPrincipal p;
        TTurno t;
        lerConfiguracao(conexao(), p, t);
        EXPECT_EQ(t.ambienteNFe, esperado);
    }
    // Values on both sides of the range. 12 starts with a valid digit, so a check of the first
    // character alone would let it through.
    for (const int valor : {5, 9, -1, 12}) {
        SCOPED_TRACE(valor);
        // The column is not cleared after each round: the next value overwrites it and nothing
        // reads the table after the loop.
        mudarColuna(conexao(), QStringLiteral("Campo_17"), valor);
        TConfiguracoesPrincipal p;
        TTurno t;
        try {
            lerConfiguracao(conexao(), p, t);
            ADD_FAILURE() << "aceito como " << t.ambienteNFe;
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(),
                      QStringLiteral("O ambiente da NF-e na configuração da empresa (coluna Campo_17 da tabela "
                                     "Configuracao) é %1, que não é um ambiente conhecido: use 1 (produção), 2 "
                                     "(homologação), 3 (contingência SVC-AN) ou 4 (contingência em formulário de "
                                     "segurança). Corrija a configuração antes de iniciar o caixa.")
                          .arg(valor));
        }
    }
}

// TEST_P bodies do not run on their own; this line creates the runs for each database. A new
// fixture of this kind needs its own line like this one.
INSTANCIAR_EM_CADA_BANCO(ConfiguracaoDoBanco);

} // namespace arquivo_ConfiguracoesTest
