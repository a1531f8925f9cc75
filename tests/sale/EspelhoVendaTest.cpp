#include <gtest/gtest.h>

#include "platform/text/Windows1252.h"

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Funcoes.h"
#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/money/Currency.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/MarcaDaVenda.h"
#include "core/EscritaEmDuvida.h"
#include "payment/CaixaOperacoes.h"
#include "platform/db/OperacaoUnica.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/TurnoDeTeste.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EspelhoVendaTest {

namespace {

QByteArray lerBytes(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<sem arquivo>");
    return f.readAll();
}

void escreverBytes(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::unique_ptr<TItemNF> novoItem(int numero, const QString& codigo, double quantidade, double preco) {
    auto item = TItemNF::Novo();
    item->_numeroItem = numero;
    item->_codigo = codigo;
    item->_quantidade = quantidade;
    item->_precoUnitario = Currency::deDouble(preco);
    item->_PrecoReal = Currency::deDouble(preco);
    return item;
}

QString mensagemDaExcecao(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return mensagemDe(e);
    }
    return QStringLiteral("<nada lançado>");
}

// A temporary folder for the files of one test.
class PastaTemporaria : public ::testing::Test {
protected:
    QString arquivo(const QString& nome) const { return pasta.filePath(nome); }
    QTemporaryDir pasta;
};

} // namespace

// --- the line format, without a window ---------------------------------------------------

TEST(EspelhoVendaFormato, SeparadorDentroDeUmValorVoltaComoBarra) {
    EXPECT_EQ(protegerCampoEspelho(QStringLiteral("A|B||C")), QStringLiteral("A¦B¦¦C"));
    EXPECT_EQ(montarLinhaEspelho({QStringLiteral("1"), QStringLiteral("x|y"), QString()}),
              QStringLiteral("1|x¦y|"));
    const QString linha = montarLinhaEspelho({QStringLiteral(" a|b "), QStringLiteral("c")});
    EXPECT_EQ(campoEspelho(linha, 1), QStringLiteral("a|b"));   // trimmed, bar restored
    EXPECT_EQ(campoEspelho(linha, 2), QStringLiteral("c"));
    EXPECT_EQ(campoEspelho(linha, 3), QString());
}

TEST(EspelhoVendaFormato, LinhaDoItemComNumerosNoFormatoBrasileiro) {
    struct Caso {
        int numero;
        const char* codigo;
        double quantidade;
        double preco;
        const char* linha;
        bool exato;   // read back to the same double (15 significant digits)
    } casos[] = {
        {1, "101", 1.5, 10, "1|101|1,5|10", true},
        {2, "7", 3, 0.1, "2|7|3|0,1", true},
        {3, "55", 0.333, 2.675, "3|55|0,333|2,675", true},
        {12, "9", 1.0 / 3.0, 1234.5678, "12|9|0,333333333333333|1234,5678", false},
    };
    for (const Caso& c : casos) {
        const auto item = novoItem(99, QString::fromLatin1(c.codigo), c.quantidade, c.preco);
        item->_precoUnitario = Currency::deDouble(777);   // the mirror carries the effective price
        EXPECT_EQ(linhaEspelhoItem(c.numero, *item), QString::fromLatin1(c.linha)) << c.linha;
        const TLinhaEspelhoItem lida = lerLinhaEspelhoItem(QString::fromLatin1(c.linha));
        EXPECT_EQ(lida.numeroItem, c.numero);
        EXPECT_EQ(lida.codigo, QString::fromLatin1(c.codigo));
        if (c.exato) {
            EXPECT_EQ(textoParaFloat(lida.quantidade), c.quantidade) << c.linha;
        }
        EXPECT_EQ(textoParaFloat(lida.preco), c.preco) << c.linha;
    }
}

// The batches of a line go as four fields each after the price and come back
// whole; a line written without them (the files of an earlier version) is an
// item without batches. The loyalty prize's line ends with its mark, after
// the batches; a batch that happens to be named like the mark stays a batch.
TEST(EspelhoVendaFormato, LotesDoItemNaLinhaEDeVolta) {
    struct Lote {
        const char* numero;
        double quantidade;
        QDate fabricacao;
        QDate validade;
    };
    struct Caso {
        const char* nome;
        std::vector<Lote> lotes;
        const char* linha;
        bool premio = false;
    } casos[] = {
        {"sem lote", {}, "1|8|2|5,49"},
        {"lote com datas", {{"L2401", 2, QDate(2024, 1, 10), QDate(2030, 7, 10)}},
         "1|8|2|5,49|L2401|2|2024-01-10|2030-07-10"},
        {"lote sem datas, com barra no número", {{"L|9", 1.5, {}, {}}}, "1|8|2|5,49|L¦9|1,5||"},
        {"dois lotes", {{"A", 0.5, {}, QDate(2027, 2, 28)}, {"B", 1.5, QDate(2025, 5, 1), {}}},
         "1|8|2|5,49|A|0,5||2027-02-28|B|1,5|2025-05-01|"},
        {"linha do prêmio", {}, "1|8|2|5,49|PREMIO", true},
        {"linha do prêmio com lote", {{"L2401", 2, QDate(2024, 1, 10), QDate(2030, 7, 10)}},
         "1|8|2|5,49|L2401|2|2024-01-10|2030-07-10|PREMIO", true},
        {"lote com o nome da marca", {{"PREMIO", 1, {}, {}}}, "1|8|2|5,49|PREMIO|1||"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto item = novoItem(1, QStringLiteral("8"), 2, 5.49);
        item->_itemFidelidade = c.premio;
        for (const Lote& l : c.lotes) {
            std::unique_ptr<TLoteValidade> lote = TLoteValidade::Novo();
            lote->_nLote = QString::fromUtf8(l.numero);
            lote->_qLote = l.quantidade;
            if (l.fabricacao.isValid()) lote->_dFab = QDateTime(l.fabricacao, QTime(0, 0));
            if (l.validade.isValid()) lote->_dVal = QDateTime(l.validade, QTime(0, 0));
            item->adicionarLote(std::move(lote));
        }
        EXPECT_EQ(linhaEspelhoItem(1, *item), QString::fromUtf8(c.linha));
        const TLinhaEspelhoItem lida = lerLinhaEspelhoItem(QString::fromUtf8(c.linha));
        EXPECT_EQ(lida.premio, c.premio);
        ASSERT_EQ(lida.lotes.size(), static_cast<qsizetype>(c.lotes.size()));
        // Attached to the item re-entered from the line, as the form attached them.
        const auto restaurado = novoItem(1, QStringLiteral("8"), 2, 5.49);
        anexarLotesEspelho(*restaurado, lida.lotes);
        ASSERT_EQ(restaurado->_listaDeLoteValidade.Count(), static_cast<int>(c.lotes.size()));
        for (int i = 0; i < restaurado->_listaDeLoteValidade.Count(); ++i) {
            const TLoteValidade& r = *restaurado->_listaDeLoteValidade.Items(i);
            EXPECT_EQ(r._nLote, QString::fromUtf8(c.lotes[i].numero));
            EXPECT_EQ(r._qLote, c.lotes[i].quantidade);
            EXPECT_EQ(r._dFab.date(), c.lotes[i].fabricacao);
            EXPECT_EQ(r._dVal.date(), c.lotes[i].validade);
            EXPECT_EQ(r._vPMC, restaurado->_precoUnitario);
        }
    }
}

// A line the item editor changed carries its fields before the mark (after
// the batches) and gives them back whole: a line break, "|", "¦", "%" and a
// character Windows-1252 lacks in the text; the batches and the marks read
// as on a line without them. A batch named like the group's tag stays a
// batch, and a line without the group (an earlier version's) has none.
TEST(EspelhoVendaFormato, CamposDoEditorNaLinhaEDeVolta) {
    TEdicaoItemEspelho cheia;
    cheia.CFOP = QStringLiteral("5405");
    cheia.NCM = QStringLiteral("2202.10.00");
    cheia.CEST = QStringLiteral("0300700");
    cheia.codigoFCI = QStringLiteral("B01F70AF-10BF|4B1F");
    cheia.especificacao = QStringLiteral("garrafa | 50% azul\r\ntampa ¦ verde ç € \u4E2D  ");
    cheia.origemCodigoItem = QStringLiteral("X 77");
    cheia.origemNota = QStringLiteral("1234");
    cheia.origemSerie = QStringLiteral("1");
    cheia.origemNumeroItem = QStringLiteral("3");
    cheia.cupomTroca = true;
    TEdicaoItemEspelho soCfop;
    soCfop.CFOP = QStringLiteral("5102");
    struct Caso {
        const char* nome;
        std::optional<TEdicaoItemEspelho> edicao;
        int lotes;
        bool premio;
        bool prevenda;
        const char* lote = "L1";
    } casos[] = {
        {"sem lote nem marca", cheia, 0, false, false},
        {"com lote", cheia, 1, false, false},
        {"com dois lotes e a marca da pré-venda", cheia, 2, false, true},
        {"com a marca do prêmio", soCfop, 0, true, false},
        {"lote com o nome da etiqueta", soCfop, 1, false, false, "EDITADO"},
        {"lote com o nome da etiqueta, sem o grupo", std::nullopt, 3, false, false, "EDITADO"},
        {"sem o grupo", std::nullopt, 1, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto item = novoItem(1, QStringLiteral("8"), 2, 5.49);
        item->_itemFidelidade = c.premio;
        item->_itemDePrevenda = c.prevenda;
        for (int k = 0; k < c.lotes; ++k) {
            std::unique_ptr<TLoteValidade> lote = TLoteValidade::Novo();
            lote->_nLote = QString::fromUtf8(c.lote);
            lote->_qLote = 1;
            lote->_dVal = QDateTime(QDate(2030, 1, 1 + k), QTime(0, 0));
            item->adicionarLote(std::move(lote));
        }
        if (c.edicao) aplicarEdicaoEspelho(*item, *c.edicao);
        const QString linha = linhaEspelhoItem(1, *item, c.edicao.has_value());
        // Written in Windows-1252 and read back from it.
        const QString lida = fromWindows1252(toWindows1252(linha));
        EXPECT_EQ(lida, linha);
        EXPECT_FALSE(linha.contains(QLatin1Char('\n')));
        const TLinhaEspelhoItem l = lerLinhaEspelhoItem(lida);
        EXPECT_EQ(l.edicao, c.edicao) << linha.toStdString();
        EXPECT_EQ(l.premio, c.premio);
        EXPECT_EQ(l.prevenda, c.prevenda);
        EXPECT_EQ(l.preco, QStringLiteral("5,49"));
        ASSERT_EQ(l.lotes.size(), c.lotes);
        for (int k = 0; k < c.lotes; ++k) {
            EXPECT_EQ(l.lotes[k].numero, QString::fromUtf8(c.lote));
            EXPECT_EQ(l.lotes[k].validade, QDate(2030, 1, 1 + k));
        }
        // The re-entered item takes them.
        if (l.edicao) {
            const auto restaurado = novoItem(1, QStringLiteral("8"), 2, 5.49);
            aplicarEdicaoEspelho(*restaurado, *l.edicao);
            EXPECT_EQ(edicaoDoItem(*restaurado), *c.edicao);
        }
    }
}

// The original price (Ctrl+F10 sets it; a pre-sale item has its price
// before the discount) goes after the batches and the editor's group, before
// the mark, and comes back with every other part of the line as it was. A
// line without it, as an earlier version wrote every line, reads as none:
// also a batch or an editor's text named like its tag.
TEST(EspelhoVendaFormato, PrecoOriginalNaLinhaEDeVolta) {
    TEdicaoItemEspelho comEtiqueta;
    comEtiqueta.CFOP = QStringLiteral("5102");
    comEtiqueta.origemNumeroItem = QStringLiteral("ORIGINAL");
    struct Caso {
        const char* nome;
        std::optional<Currency> original;
        int lotes;
        bool edicao;
        bool prevenda;
        bool premio;
        const char* linha;   // as written
    } casos[] = {
        {"sem nada mais", Currency::deBruto(40000), 0, false, false, false, "1|8|2|5,49|ORIGINAL|4"},
        {"quatro casas", Currency::deBruto(123457), 0, false, false, false, "1|8|2|5,49|ORIGINAL|12,3457"},
        {"com a marca da pré-venda", Currency::deBruto(120000), 0, false, true, false,
         "1|8|2|5,49|ORIGINAL|12|PREVENDA"},
        {"com lote e a marca do prêmio", Currency::deBruto(40000), 1, false, false, true,
         "1|8|2|5,49|ORIGINAL|1||2030-01-01|ORIGINAL|4|PREMIO"},
        {"com o editor", Currency::deBruto(40000), 0, true, false, false,
         "1|8|2|5,49|EDITADO|5102||||||||ORIGINAL|N|ORIGINAL|4"},
        {"com lote, o editor e a marca", Currency::deBruto(40000), 1, true, true, false,
         "1|8|2|5,49|ORIGINAL|1||2030-01-01|EDITADO|5102||||||||ORIGINAL|N|ORIGINAL|4|PREVENDA"},
        {"sem ele", std::nullopt, 0, false, false, false, "1|8|2|5,49"},
        {"sem ele, com a marca", std::nullopt, 0, false, true, false, "1|8|2|5,49|PREVENDA"},
        {"sem ele, lote com o nome da etiqueta", std::nullopt, 1, false, false, false,
         "1|8|2|5,49|ORIGINAL|1||2030-01-01"},
        {"sem ele, lote com o nome da etiqueta e a marca", std::nullopt, 1, false, true, false,
         "1|8|2|5,49|ORIGINAL|1||2030-01-01|PREVENDA"},
        {"sem ele, texto do editor com o nome da etiqueta", std::nullopt, 0, true, false, false,
         "1|8|2|5,49|EDITADO|5102||||||||ORIGINAL|N"},
        {"sem ele, texto do editor com o nome da etiqueta e a marca", std::nullopt, 0, true, true, false,
         "1|8|2|5,49|EDITADO|5102||||||||ORIGINAL|N|PREVENDA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto item = novoItem(1, QStringLiteral("8"), 2, 5.49);
        item->_precoOriginal = c.original.value_or(Currency());
        item->_itemDePrevenda = c.prevenda;
        item->_itemFidelidade = c.premio;
        for (int k = 0; k < c.lotes; ++k) {
            std::unique_ptr<TLoteValidade> lote = TLoteValidade::Novo();
            lote->_nLote = QStringLiteral("ORIGINAL");
            lote->_qLote = 1;
            lote->_dVal = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
            item->adicionarLote(std::move(lote));
        }
        if (c.edicao) aplicarEdicaoEspelho(*item, comEtiqueta);
        EXPECT_EQ(linhaEspelhoItem(1, *item, c.edicao), QString::fromUtf8(c.linha));
        const TLinhaEspelhoItem l = lerLinhaEspelhoItem(QString::fromUtf8(c.linha));
        EXPECT_EQ(l.precoOriginal, c.original);
        EXPECT_EQ(l.codigo, QStringLiteral("8"));
        EXPECT_EQ(l.quantidade, QStringLiteral("2"));
        EXPECT_EQ(l.preco, QStringLiteral("5,49"));
        EXPECT_EQ(l.prevenda, c.prevenda);
        EXPECT_EQ(l.premio, c.premio);
        EXPECT_EQ(l.edicao.has_value(), c.edicao);
        if (l.edicao) {
            EXPECT_EQ(*l.edicao, comEtiqueta);
        }
        ASSERT_EQ(l.lotes.size(), c.lotes);
        if (c.lotes > 0) {
            EXPECT_EQ(l.lotes[0].numero, QStringLiteral("ORIGINAL"));
        }
    }
    // A price past what any line holds is damage, as the price's own.
    EXPECT_EQ(mensagemDaExcecao([] { lerLinhaEspelhoItem(QStringLiteral("1|8|2|5,49|ORIGINAL|9999999999")); }),
              QStringLiteral("valor de preço original '9999999999' inválido"));
}

// Damaged batch fields are damage of the line: it is left out, as a line
// with an unreadable price.
TEST(EspelhoVendaFormato, LoteIlegivelDeixaALinhaDeFora) {
    struct Caso {
        const char* linha;
        const char* mensagem;
    } casos[] = {
        {"1|8|2|5,49||2||", "lote sem número"},
        {"1|8|2|5,49|L1", "quantidade do lote '' inválido"},
        {"1|8|2|5,49|L1|0||", "quantidade do lote '0' inválido"},
        {"1|8|2|5,49|L1|-2||", "quantidade do lote '-2' inválido"},
        {"1|8|2|5,49|L1|2|10/01/2024|", "data do lote '10/01/2024' inválida"},
        {"1|8|2|5,49|L1|2||2030-02-30", "data do lote '2030-02-30' inválida"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(mensagemDaExcecao([&c] { lerLinhaEspelhoItem(QString::fromUtf8(c.linha)); }),
                  QString::fromUtf8(c.mensagem))
            << c.linha;
}

TEST(EspelhoVendaFormato, CodigoQueNaoENumeroInterrompe) {
    EXPECT_EQ(mensagemDaExcecao([] { lerLinhaEspelhoItem(QStringLiteral("1|ABC|1|2")); }),
              QStringLiteral("'ABC' não é um valor inteiro válido"));
    EXPECT_EQ(mensagemDaExcecao([] { lerLinhaEspelhoPrevenda(QStringLiteral("X1|2|3|4")); }),
              QStringLiteral("'X1' não é um valor inteiro válido"));
}

TEST(EspelhoVendaFormato, LinhasDoDestinatarioEDaPrevenda) {
    auto dest = TDestinatario2G::NovoDestinatario(DadosDestinatario{});
    dest->_CODIGO = QStringLiteral("57");
    dest->_codigoVendedor = QStringLiteral("8");
    dest->_CNPJ = QStringLiteral("12345678000195");
    dest->_xNome = QStringLiteral("LOJA | FILIAL");
    EXPECT_EQ(linhaEspelhoDestinatario(*dest, false, 9), QStringLiteral("57|8|NF-e|12345678000195|LOJA ¦ FILIAL|9"));

    const TLinhaEspelhoDestinatario d =
        lerLinhaEspelhoDestinatario(QStringLiteral("57|8|NFC-e|12345678909|LOJA ¦ FILIAL|x"));
    EXPECT_TRUE(d.isNFC());
    EXPECT_EQ(d.cpfCnpj, QStringLiteral("12345678909"));
    EXPECT_EQ(d.nome, QStringLiteral("LOJA | FILIAL"));
    EXPECT_EQ(d.indPres, 1);   // not a number
    EXPECT_FALSE(lerLinhaEspelhoDestinatario(QStringLiteral("57|8|NF-e|1|N|1")).isNFC());

    auto p = TPrevenda::Novo();
    p->_numero = QStringLiteral("000042");
    p->_codigoVendedor = 3;
    p->_codigoCliente = 57;
    p->_valor = Currency::deDouble(150.25);
    EXPECT_EQ(linhaEspelhoPrevenda(*p), QStringLiteral("000042|3|57|150,25"));
    const TLinhaEspelhoPrevenda lida = lerLinhaEspelhoPrevenda(linhaEspelhoPrevenda(*p));
    EXPECT_EQ(lida.numero, 42);
    EXPECT_EQ(lida.codigoVendedor, 3);
    EXPECT_EQ(lida.codigoCliente, 57);
    EXPECT_EQ(lida.valor, QStringLiteral("150,25"));
}

// The pre-sale's value in the mirror: the bytes the file always had (no
// trailing zeros, a decimal comma), now written from the exact decimal, so a
// value of more than 15 significant digits keeps its last places.
TEST(EspelhoVendaFormato, ValorDaPrevendaComoOArquivoOEscreve) {
    const std::vector<std::pair<const char*, const char*>> casos{
        {"150.25", "150,25"},   {"1.005", "1,005"},   {"2.675", "2,675"},     {"-0.145", "-0,145"},
        {"0", "0"},             {"0.0001", "0,0001"}, {"10", "10"},           {"1.5", "1,5"},
        {"1.0050", "1,005"},    {"-12.3456", "-12,3456"}, {"99999999999.9951", "99999999999,9951"},
        {"123456789012.3449", "123456789012,3449"}, {"922337203685477.5807", "922337203685477,5807"},
    };
    for (const auto& [valor, escrito] : casos) {
        SCOPED_TRACE(valor);
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("7");
        p->_valor = *Currency::deTexto(QString::fromLatin1(valor));
        EXPECT_EQ(linhaEspelhoPrevenda(*p), QStringLiteral("7|0|0|") + QLatin1String(escrito));
        EXPECT_EQ(lerLinhaEspelhoPrevenda(linhaEspelhoPrevenda(*p)).valor, QLatin1String(escrito));
    }
}

TEST(EspelhoVendaFormato, NFeLocalIdaEVolta) {
    TOpcoesDestinatarioNFe opcoes;
    opcoes.tipoLancamento = 2;
    opcoes.natureza = 7;
    opcoes.indicadorPresenca = 1;
    opcoes.tipoFrete = 3;
    opcoes.valorFrete = QStringLiteral("15,50");
    opcoes.transportadora = QStringLiteral("TRANSPORTES SÃO JOSÉ | 44");
    auto dest = TDestinatario2G::NovoDestinatario(DadosDestinatario{});
    dest->_CODIGO = QStringLiteral("57");
    dest->_codigoVendedor = QStringLiteral("8");
    TLista<TItemNF> itens;
    TItemNF* a = itens.Add(novoItem(1, QStringLiteral("101"), 2, 3.5));
    a->_descricao = QStringLiteral("PARAFUSO 3|8 - AÇO");
    a->_CFOP = QStringLiteral("6102");
    a->_CST_ICMS = QStringLiteral("000");
    a->_pAliquota_ICMS = 12;
    a->_pIPI = 6.5;
    a->_unidade = QStringLiteral("CX");
    a->_NCM = QStringLiteral("73181500");
    a->_codigoProdutoNoDestinatario = QStringLiteral("C-9");
    TItemNF* b = itens.Add(novoItem(2, QStringLiteral("7"), 0.5, 12));
    b->_descricao = QStringLiteral("LUVA");

    const QStringList linhas = linhasNFeLocal(opcoes, dest.get(), &itens);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], QStringLiteral("REG0|2|7|1|3|15,50|"));
    EXPECT_EQ(linhas[1], QStringLiteral("REG1|57| |8|44|TRANSPORTES SÃO JOSÉ ¦ 44"));
    EXPECT_EQ(linhas[2], QStringLiteral("REG2|101-PARAFUSO 3¦8 - AÇO|6102|000|12|6,5|| |2|3,5|C-9|CX|73181500|"));
    EXPECT_EQ(linhas[3], QStringLiteral("REG2|7-LUVA|||0|0|| |0,5|12||||"));

    const TNFeLocal nota = lerNFeLocal(linhas);
    EXPECT_EQ(nota.opcoes.tipoLancamento, 2);
    EXPECT_EQ(nota.opcoes.natureza, 7);
    EXPECT_EQ(nota.opcoes.indicadorPresenca, 1);
    EXPECT_EQ(nota.opcoes.tipoFrete, 3);
    EXPECT_EQ(nota.opcoes.valorFrete, QStringLiteral("15,50"));
    EXPECT_EQ(nota.opcoes.transportadora, opcoes.transportadora);
    EXPECT_EQ(nota.nomeTransportadora(), QStringLiteral("TRANSPORTES SÃO JOSÉ"));
    EXPECT_EQ(nota.codigoTransportadora, QStringLiteral("44"));
    EXPECT_EQ(nota.codigoDestinatario, QStringLiteral("57"));
    EXPECT_EQ(nota.codigoVendedor, QStringLiteral("8"));
    ASSERT_EQ(nota.itens.size(), 2);
    const TItemNFeLocal& i = nota.itens[0];
    EXPECT_EQ(i.codigo, QStringLiteral("101"));
    EXPECT_EQ(i.descricao, QStringLiteral("PARAFUSO 3|8 - AÇO"));   // "|" and "-" of the description kept
    EXPECT_EQ(i.CFOP, QStringLiteral("6102"));
    EXPECT_EQ(i.CST_ICMS, QStringLiteral("000"));
    EXPECT_EQ(i.aliquotaIPI, QStringLiteral("6,5"));
    EXPECT_EQ(i.quantidade, QStringLiteral("2"));
    EXPECT_EQ(i.precoUnitario, QStringLiteral("3,5"));
    EXPECT_EQ(i.codigoProdutoNoDestinatario, QStringLiteral("C-9"));
    EXPECT_EQ(i.unidade, QStringLiteral("CX"));
    EXPECT_EQ(i.NCM, QStringLiteral("73181500"));
    EXPECT_EQ(nota.itens[1].codigo, QStringLiteral("7"));
    EXPECT_EQ(nota.itens[1].quantidade, QStringLiteral("0,5"));
}

TEST(EspelhoVendaFormato, NFeLocalDeVersaoAnteriorComTransportadoraEmDoisCampos) {
    const TNFeLocal nota = lerNFeLocal({QStringLiteral("REG0|2|0|1|0|0,00|"),
                                        QStringLiteral("REG1|57| |8|44|TRANSPORTES NORTE | 44")});
    EXPECT_EQ(nota.opcoes.transportadora, QStringLiteral("TRANSPORTES NORTE | 44"));
    EXPECT_EQ(nota.nomeTransportadora(), QStringLiteral("TRANSPORTES NORTE"));
    EXPECT_EQ(nota.codigoTransportadora, QStringLiteral("44"));
    EXPECT_TRUE(nota.itens.isEmpty());
}

using EspelhoVendaArquivos = PastaTemporaria;

TEST_F(EspelhoVendaArquivos, LeituraParaNaPrimeiraLinhaVazia) {
    escreverBytes(arquivo(QStringLiteral("a.txt")), QByteArray("1|2\r\nJOS\xC9\r\n\r\n3|4\r\n"));
    EXPECT_EQ(lerLinhasAteVazia(arquivo(QStringLiteral("a.txt"))),
              (QStringList{QStringLiteral("1|2"), QStringLiteral("JOSÉ")}));
    escreverBytes(arquivo(QStringLiteral("b.txt")), QByteArray("x\ny"));   // LF only, no final break
    EXPECT_EQ(lerLinhasAteVazia(arquivo(QStringLiteral("b.txt"))), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(lerLinhasAteVazia(arquivo(QStringLiteral("b.txt"))).size(), 2);
    EXPECT_TRUE(mensagemDaExcecao([&] { lerLinhasAteVazia(arquivo(QStringLiteral("nao.txt"))); })
                    .startsWith(QStringLiteral("Não foi possível ler o arquivo nao.txt")));
}

TEST_F(EspelhoVendaArquivos, AcrescentarCriaOArquivoEGravaEmWindows1252) {
    const QString caminho = arquivo(nomeEspelhoItens());
    acrescentarLinha(caminho, QStringLiteral("1|101|1|2"));
    acrescentarLinha(caminho, QStringLiteral("AÇÃO ¦ €"));
    EXPECT_EQ(lerBytes(caminho), QByteArray("1|101|1|2\r\nA\xC7\xC3O \xA6 \x80\r\n"));
}

// The item mirror kept open between lines: each line reaches the file as
// it is written (a program that dies right after it leaves it on disk), the
// bytes are those of acrescentarLinha, and a file set aside, deleted or
// replaced under its name is never written to again: the next line goes to
// the file the name leads to, or fails as opening it fails.
TEST_F(EspelhoVendaArquivos, ArquivoDeLinhasAbertoSegueONomeDoArquivo) {
    const QString caminho = arquivo(nomeEspelhoItens());
    const QString comparacao = arquivo(QStringLiteral("comparacao.txt"));
    TArquivoDeLinhas espelho;
    QByteArray esperado;
    const auto linha = [&](const QString& texto) {
        espelho.acrescentar(pasta.path(), nomeEspelhoItens(), texto);
        acrescentarLinha(comparacao, texto);
        esperado += lerBytes(comparacao).mid(esperado.size());
    };
    linha(QStringLiteral("1|101|1|2"));
    EXPECT_TRUE(espelho.aberto());
    linha(QStringLiteral("2|AÇÃO ¦ €|1,5|3"));
    EXPECT_EQ(lerBytes(caminho), esperado);
    EXPECT_EQ(lerBytes(caminho), lerBytes(comparacao));

    // The program stops right after a line: the line is on disk.
    EXPECT_EXIT(
        {
            espelho.acrescentar(pasta.path(), nomeEspelhoItens(), QStringLiteral("3|303|1|4"));
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    esperado += "3|303|1|4\r\n";
    EXPECT_EQ(lerBytes(caminho), esperado);

    // Set aside under another name: the old file keeps its lines, the next
    // line starts a new file.
    const QString guardado = arquivo(QStringLiteral("EspelhoKE-guardado.txt"));
    ASSERT_TRUE(QFile::rename(caminho, guardado));
    espelho.acrescentar(pasta.path(), nomeEspelhoItens(), QStringLiteral("1|404|1|5"));
    EXPECT_EQ(lerBytes(guardado), esperado);
    EXPECT_EQ(lerBytes(caminho), QByteArray("1|404|1|5\r\n"));

    // Replaced by a rename over it (a whole rewrite): the new file goes on.
    gravarLinhasSubstituindo(caminho, {QStringLiteral("1|505|1|6")});
    espelho.acrescentar(pasta.path(), nomeEspelhoItens(), QStringLiteral("2|606|1|7"));
    EXPECT_EQ(lerBytes(caminho), QByteArray("1|505|1|6\r\n2|606|1|7\r\n"));

    // Deleted, and a folder put in its place: the line fails and is told.
    ASSERT_TRUE(QFile::remove(caminho));
    ASSERT_TRUE(QDir(pasta.path()).mkdir(nomeEspelhoItens()));
    EXPECT_TRUE(mensagemDaExcecao([&] {
                    espelho.acrescentar(pasta.path(), nomeEspelhoItens(), QStringLiteral("1|707|1|8"));
                }).startsWith(QStringLiteral("Não foi possível gravar o arquivo EspelhoKE.txt")));
    EXPECT_FALSE(espelho.aberto());
    ASSERT_TRUE(QDir(pasta.path()).rmdir(nomeEspelhoItens()));
    espelho.acrescentar(pasta.path(), nomeEspelhoItens(), QStringLiteral("1|808|1|9"));
    EXPECT_EQ(lerBytes(caminho), QByteArray("1|808|1|9\r\n"));

    // Another folder, where the file's name is written in capitals: found as
    // the other mirror files are.
    QTemporaryDir outra;
    escreverBytes(outra.filePath(QStringLiteral("ESPELHOKE.TXT")), QByteArray("1|1|1|1\r\n"));
    espelho.acrescentar(outra.path(), nomeEspelhoItens(), QStringLiteral("2|2|1|1"));
    EXPECT_EQ(lerBytes(outra.filePath(QStringLiteral("ESPELHOKE.TXT"))), QByteArray("1|1|1|1\r\n2|2|1|1\r\n"));
    EXPECT_EQ(lerBytes(caminho), QByteArray("1|808|1|9\r\n"));
    espelho.fechar();
    EXPECT_FALSE(espelho.aberto());
}

TEST_F(EspelhoVendaArquivos, FalhaNoMeioDaGravacaoMantemOArquivoAnterior) {
    const QString caminho = arquivo(nomeNFeLocal());
    gravarLinhasSubstituindo(caminho, {QStringLiteral("REG0|antigo|")});
    const QByteArray anterior = lerBytes(caminho);
    ASSERT_EQ(anterior, QByteArray("REG0|antigo|\r\n"));

    const QStringList novas{QStringLiteral("REG0|novo|"), QStringLiteral("REG1|x"), QStringLiteral("REG2|y")};
    EXPECT_THROW(gravarLinhasSubstituindo(caminho, novas,
                                          [](int linha) {
                                              if (linha == 1) throw Excecao(QStringLiteral("disco cheio"));
                                          }),
                 Excecao);
    EXPECT_EQ(lerBytes(caminho), anterior);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{nomeNFeLocal()});   // no temporary left

    gravarLinhasSubstituindo(caminho, novas);
    EXPECT_EQ(lerBytes(caminho), QByteArray("REG0|novo|\r\nREG1|x\r\nREG2|y\r\n"));
}

TEST_F(EspelhoVendaArquivos, QuedaDoProgramaNoMeioDaGravacaoMantemOArquivoAnterior) {
    const QString caminho = arquivo(nomeNFeLocal());
    gravarLinhasSubstituindo(caminho, {QStringLiteral("REG0|antigo|")});
    const QStringList novas{QStringLiteral("REG0|novo|"), QStringLiteral("REG1|x"), QStringLiteral("REG2|y")};
    // The child process dies after writing two of the three lines.
    EXPECT_EXIT(gravarLinhasSubstituindo(caminho, novas,
                                         [](int linha) {
                                             if (linha == 1) std::_Exit(7);
                                         }),
                ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(lerBytes(caminho), QByteArray("REG0|antigo|\r\n"));
}

// --- the replay through recorded steps ------------------------------------------------------

namespace {

class PassosGravados : public ITelaEspelho {
public:
    bool opcoesDestinatarioNFe(TOpcoesDestinatarioNFe&) override { return false; }
    void restaurarDestinatario(const TLinhaEspelhoDestinatario& l) override {
        passos << QStringLiteral("dest ") + l.codigo + QLatin1Char('/') + l.nome;
    }
    void recarregarPrevenda(int numero) override {
        if (numero == 404) throw Excecao(QStringLiteral("já vendida"));
        passos << QStringLiteral("prevenda %1").arg(numero);
    }
    void reentrarItem(const TLinhaEspelhoItem& l) override {
        if (l.codigo == QLatin1String("404")) throw Excecao(QStringLiteral("Produto não encontrado"));
        passos << QStringLiteral("item ") + l.codigo + QLatin1Char(' ') + l.quantidade + QLatin1Char(' ') + l.preco +
                      (l.premio ? QStringLiteral(" premio") : QString());
    }
    void restaurarPremio(int idPremio) override { passos << QStringLiteral("premio %1").arg(idPremio); }
    void cancelarItensDePrevendaForaDoEspelho(const QList<TLinhaEspelhoItem>& linhas) override {
        QStringList t;
        for (const TLinhaEspelhoItem& l : linhas) t << l.codigo;
        passos << QStringLiteral("pareadas ") + t.join(QLatin1Char(','));
    }
    void restaurarDescontoDoPagamento(Currency percentual) override {
        passos << QStringLiteral("desconto ") + percentual.formatar(4);
    }
    void reimportarPedido(const TLinhaEspelhoPedido& p) override {
        if (p.numero == QLatin1String("P404")) throw Excecao(QStringLiteral("já vendido"));
        passos << QStringLiteral("pedido %1 %2").arg(p.numero).arg(p.codigoPessoa);
    }
    void restaurarKits(const QList<TLinhaEspelhoKit>& kits) override {
        QStringList t;
        for (const TLinhaEspelhoKit& k : kits)
            t << k.codigo + QLatin1Char('/') + floatParaTexto(k.quantidade) + QLatin1Char('/') + k.precoTotal.formatar(4);
        passos << QStringLiteral("kits ") + t.join(QLatin1Char(','));
    }
    void restaurarAtacado() override { passos << QStringLiteral("atacado"); }
    QStringList passos;
};

} // namespace

TEST_F(EspelhoVendaArquivos, ReplayDaVendaComOuSemPrevendas) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(itens, "1|101|2|3,5\r\n2|202|1,5|10\r\n");

    struct Caso {
        const char* nome;
        QByteArray destinatario;
        QStringList passos;
        bool restaurada;
        int indPres;
    } casos[] = {
        {"só itens", "57|8|NFC-e|123|JOS\xC9|4\r\n",
         {QStringLiteral("dest 57/JOSÉ"), QStringLiteral("item 101 2 3,5"), QStringLiteral("item 202 1,5 10")}, true,
         4},
        {"pré-vendas ignoram os itens", "57|8|NFC-e|123|N|1\r\n000042|3|57|150,25\r\n7|3|57|1\r\n",
         {QStringLiteral("dest 57/N"), QStringLiteral("prevenda 42"), QStringLiteral("prevenda 7")}, true, 1},
        {"NF-e não restaura nada", "57|8|NF-e|123|N|2\r\n000042|3|57|1\r\n", {}, false, 2},
        {"destinatário vazio", "", {QStringLiteral("item 101 2 3,5"), QStringLiteral("item 202 1,5 10")}, true, 1},
    };
    for (const Caso& c : casos) {
        escreverBytes(dest, c.destinatario);
        PassosGravados passos;
        int vistos = 0;
        const TResultadoReplay r =
            reproduzirEspelhos(itens, dest, passos, [&](const TLinhaEspelhoDestinatario&) { ++vistos; });
        EXPECT_EQ(passos.passos, c.passos) << c.nome;
        EXPECT_EQ(r.restaurada, c.restaurada) << c.nome;
        EXPECT_EQ(r.indPres, c.indPres) << c.nome;
        EXPECT_EQ(vistos, c.destinatario.isEmpty() ? 0 : 1) << c.nome;
    }
}

// Beside loaded pre-sales only the loyalty prize's line comes back from the
// item mirror (the pre-sales bring their own items), in its place: written
// before the pre-sale's items (chosen in the identification the load opens)
// it goes back before the pre-sale is loaded again, written after them it
// goes after. A prize line that does not come back is left out and noted;
// the pre-sale still comes back. Then the prize.
TEST_F(EspelhoVendaArquivos, ReplayDaLinhaDoPremioAoLadoDaPrevenda) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(dest, "8|4|NFC-e|71460238001|PAULA|1\r\n001001|4|8|29,9\r\nPREMIO|2\r\n");
    struct Caso {
        const char* nome;
        QByteArray itens;
        QStringList passos;
        QStringList deFora;
    } casos[] = {
        {"prêmio antes dos itens da pré-venda", "1|6|1|17,9|PREMIO\r\n2|2|2|2,5\r\n3|3|1|24,9\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("item 6 1 17,9 premio"), QStringLiteral("prevenda 1001"),
          QStringLiteral("premio 2")},
         {}},
        {"prêmio depois dos itens da pré-venda", "1|2|2|2,5\r\n2|3|1|24,9\r\n3|6|1|17,9|PREMIO\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001"), QStringLiteral("item 6 1 17,9 premio"),
          QStringLiteral("premio 2")},
         {}},
        {"linha do prêmio que não volta", "1|404|1|17,9|PREMIO\r\n2|2|2|2,5\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001"), QStringLiteral("premio 2")},
         {QStringLiteral("linha 1: Produto não encontrado")}},
        {"prêmio sem linha (desconto)", "1|2|2|2,5\r\n2|3|1|24,9\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001"), QStringLiteral("premio 2")},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverBytes(itens, c.itens);
        PassosGravados passos;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, c.passos);
        EXPECT_EQ(r.linhasDeixadasDeFora, c.deFora);
        EXPECT_TRUE(r.parada.isEmpty()) << r.parada.toStdString();
        EXPECT_EQ(r.prevendas, 1);
    }
}

// Beside pre-sales whose items the mirror marks, every other line comes back
// in its place (before the pre-sale's items or after them), and the marked
// lines go to the pairing that cancels the pre-sale items the mirror no
// longer holds. A file without the mark line is read as before: only the
// prize's line comes back and nothing is paired. A marked line that cannot
// be read is told and nothing is cancelled.
TEST_F(EspelhoVendaArquivos, ReplayDasLinhasAoLadoDasPrevendasMarcadas) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    const QByteArray marcado = "8|4|NFC-e|71460238001|PAULA|1\r\n001001|4|8|29,9\r\nITENS|PREVENDA\r\n";
    struct Caso {
        const char* nome;
        QByteArray destinatario;
        QByteArray itens;
        QStringList passos;
        QStringList deFora;
    } casos[] = {
        {"item lido depois", marcado, "1|2|2|2,5|PREVENDA\r\n2|3|1|24,9|PREVENDA\r\n3|5|1|4,99\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001"), QStringLiteral("item 5 1 4,99"),
          QStringLiteral("pareadas 2,3")},
         {}},
        {"item lido antes, um da pré-venda cancelado", marcado, "1|5|1|4,99\r\n2|3|1|24,9|PREVENDA\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("item 5 1 4,99"), QStringLiteral("prevenda 1001"),
          QStringLiteral("pareadas 3")},
         {}},
        {"todos os da pré-venda cancelados", marcado, "1|5|1|4,99\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("item 5 1 4,99"), QStringLiteral("prevenda 1001"),
          QStringLiteral("pareadas ")},
         {}},
        {"linha da pré-venda ilegível", marcado, "1|2|x|2,5|PREVENDA\r\n2|5|1|4,99\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001"), QStringLiteral("item 5 1 4,99")},
         {QStringLiteral("linha 1: valor de quantidade 'x' inválido")}},
        {"espelho sem a marca", "8|4|NFC-e|71460238001|PAULA|1\r\n001001|4|8|29,9\r\n",
         "1|2|2|2,5\r\n2|3|1|24,9\r\n3|5|1|4,99\r\n",
         {QStringLiteral("dest 8/PAULA"), QStringLiteral("prevenda 1001")},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverBytes(dest, c.destinatario);
        escreverBytes(itens, c.itens);
        PassosGravados passos;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, c.passos);
        EXPECT_EQ(r.linhasDeixadasDeFora, c.deFora);
        EXPECT_TRUE(r.parada.isEmpty()) << r.parada.toStdString();
        EXPECT_EQ(r.prevendas, 1);
    }
}

// A pre-sale that cannot be loaded again stops the replay there: the lines
// read beside it that were not replayed yet are named as not tried (the
// operator reads what stayed out), the pre-sale's own lines are not (they
// come with it), and nothing is paired.
TEST_F(EspelhoVendaArquivos, PrevendaQueNaoVoltaNomeiaAsLinhasLidasAoLadoQueFicaram) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(dest, "8|4|NFC-e|71460238001|PAULA|1\r\n000404|4|8|29,9\r\nITENS|PREVENDA\r\n");
    escreverBytes(itens, "1|6|1|3\r\n2|2|2|2,5|PREVENDA\r\n3|5|1|4,99\r\n4|3|1|24,9|PREVENDA\r\n5|7|2|1\r\n");
    PassosGravados passos;
    const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
    EXPECT_EQ(passos.passos, (QStringList{QStringLiteral("dest 8/PAULA"), QStringLiteral("item 6 1 3")}));
    EXPECT_EQ(r.parada, QStringLiteral("pré-venda 404: já vendida"));
    EXPECT_EQ(r.linhasRestauradas, QList<int>{1});
    EXPECT_EQ(r.linhasNaoTentadas, (QList<int>{3, 5}));
}

// An imported order comes back imported again, after the lines read before
// it (and the pre-sales): the lines it brought are never re-entered. An order
// that cannot be imported again is left out and named, the rest of the sale
// comes back; a stop before the orders names them as not imported. A line
// marked as the order's is never named as a line not tried.
TEST_F(EspelhoVendaArquivos, ReplayDosPedidosDepoisDasLinhas) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    const QByteArray destinatario = "2|4|NFC-e|71460238001|MARIA|1\r\n";
    struct Caso {
        const char* nome;
        QByteArray destinatario;
        QByteArray itens;
        QStringList passos;
        QStringList pedidos;
        QStringList deFora;
        QString parada;
    } casos[] = {
        {"só o pedido", destinatario + "PEDIDO|P77|2\r\n", "1|2|1|5|PEDIDO\r\n2|3|1|5|PEDIDO\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("pedido P77 2")}, {QStringLiteral("P77")}, {}, QString()},
        {"linha e depois dois pedidos", destinatario + "PEDIDO|P77|2\r\nPEDIDO|P78|2\r\n",
         "1|5|1|4,99\r\n2|2|1|5|PEDIDO\r\n3|3|1|5|PEDIDO\r\n4|4|1|5|PEDIDO\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("item 5 1 4,99"), QStringLiteral("pedido P77 2"),
          QStringLiteral("pedido P78 2")},
         {QStringLiteral("P77"), QStringLiteral("P78")}, {}, QString()},
        {"pedido vendido enquanto parado", destinatario + "PEDIDO|P404|2\r\n",
         "1|5|1|4,99\r\n2|2|1|5|PEDIDO\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("item 5 1 4,99")}, {},
         {QStringLiteral("pedido P404: já vendido")}, QString()},
        {"pedido ao lado da pré-venda", destinatario + "001001|4|2|29,9\r\nITENS|PREVENDA\r\nPEDIDO|P77|2\r\n",
         "1|2|2|2,5|PREVENDA\r\n2|3|1|5|PEDIDO\r\n3|5|1|4,99\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("prevenda 1001"), QStringLiteral("item 5 1 4,99"),
          QStringLiteral("pareadas 2"), QStringLiteral("pedido P77 2")},
         {QStringLiteral("P77")}, {}, QString()},
        {"linha do pedido sem número", destinatario + "PEDIDO||2\r\n", "1|5|1|4,99\r\n2|2|1|5|PEDIDO\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("item 5 1 4,99")}, {},
         {QStringLiteral("pedido sem número no espelho do destinatário")}, QString()},
        {"parada antes do pedido", destinatario + "PEDIDO|P77|2\r\n",
         "1|404|1|1\r\n2|2|1|5|PEDIDO\r\n3|5|1|4,99\r\n",
         {QStringLiteral("dest 2/MARIA")}, {},
         {QStringLiteral("pedido P77: não importado depois da parada")},
         QStringLiteral("linha 1: Produto não encontrado")},
        // With the pre-sales the sale held at its import: in its place.
        {"pedido antes de uma linha, sem pré-venda", destinatario + "PEDIDO|P77|2|0\r\n",
         "1|2|1|5|PEDIDO\r\n2|5|1|4,99\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("pedido P77 2"), QStringLiteral("item 5 1 4,99")},
         {QStringLiteral("P77")}, {}, QString()},
        {"pedido antes da pré-venda", destinatario + "001001|4|2|29,9\r\nITENS|PREVENDA\r\nPEDIDO|P77|2|0\r\n",
         "1|5|1|4,99\r\n2|2|1|5|PEDIDO\r\n3|2|2|2,5|PREVENDA\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("item 5 1 4,99"), QStringLiteral("pedido P77 2"),
          QStringLiteral("prevenda 1001"), QStringLiteral("pareadas 2")},
         {QStringLiteral("P77")}, {}, QString()},
        {"pedido depois da pré-venda e antes de uma linha",
         destinatario + "001001|4|2|29,9\r\nITENS|PREVENDA\r\nPEDIDO|P77|2|1\r\n",
         "1|2|2|2,5|PREVENDA\r\n2|3|1|5|PEDIDO\r\n3|5|1|4,99\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("prevenda 1001"), QStringLiteral("pedido P77 2"),
          QStringLiteral("item 5 1 4,99"), QStringLiteral("pareadas 2")},
         {QStringLiteral("P77")}, {}, QString()},
        {"pedidos antes, entre e depois de duas pré-vendas",
         destinatario + "001001|4|2|29,9\r\n001002|4|2|10\r\nITENS|PREVENDA\r\nPEDIDO|P76|2|0\r\n"
                        "PEDIDO|P77|2|1\r\nPEDIDO|P78|2|2\r\n",
         "1|2|1|5|PEDIDO\r\n2|2|2|2,5|PREVENDA\r\n3|3|1|5|PEDIDO\r\n4|4|1|10|PREVENDA\r\n5|4|1|5|PEDIDO\r\n",
         {QStringLiteral("dest 2/MARIA"), QStringLiteral("pedido P76 2"), QStringLiteral("prevenda 1001"),
          QStringLiteral("pedido P77 2"), QStringLiteral("prevenda 1002"), QStringLiteral("pedido P78 2"),
          QStringLiteral("pareadas 2,4")},
         {QStringLiteral("P76"), QStringLiteral("P77"), QStringLiteral("P78")}, {}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverBytes(dest, c.destinatario);
        escreverBytes(itens, c.itens);
        PassosGravados passos;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, c.passos);
        EXPECT_EQ(r.pedidos, c.pedidos);
        EXPECT_EQ(r.linhasDeixadasDeFora, c.deFora);
        EXPECT_EQ(r.parada, c.parada);
        if (!c.parada.isEmpty()) {
            EXPECT_EQ(r.linhasNaoTentadas, QList<int>{3});
        }
        EXPECT_EQ(r.inteira(), c.deFora.isEmpty() && c.parada.isEmpty());
    }
    // The order line and the order's item line as written and read.
    std::unique_ptr<TPedido> pedido = TPedido::Novo();
    pedido->_numero = QStringLiteral("P|7");
    pedido->_codigoPessoa = 2;
    pedido->_prevendasAntes = 1;
    EXPECT_EQ(linhaEspelhoPedido(*pedido), QStringLiteral("PEDIDO|P\u00A67|2|1"));
    ASSERT_TRUE(lerLinhaEspelhoPedido(linhaEspelhoPedido(*pedido)));
    EXPECT_EQ(lerLinhaEspelhoPedido(linhaEspelhoPedido(*pedido))->numero, QStringLiteral("P|7"));
    EXPECT_EQ(lerLinhaEspelhoPedido(linhaEspelhoPedido(*pedido))->prevendasAntes, 1);
    // A line of before the count, or with one that is no count: after the rest.
    for (const char* antiga : {"PEDIDO|P7|2", "PEDIDO|P7|2|x", "PEDIDO|P7|2|-3"})
        EXPECT_EQ(lerLinhaEspelhoPedido(QString::fromLatin1(antiga))->prevendasAntes, -1) << antiga;
    EXPECT_FALSE(lerLinhaEspelhoPedido(QStringLiteral("PEDIDO||2")));
    EXPECT_FALSE(lerLinhaEspelhoPedido(QStringLiteral("000042|3|57|1")));
    const TLinhaEspelhoItem lida = lerLinhaEspelhoItem(QStringLiteral("2|2|1|5|L1|1||2027-01-31|PEDIDO"));
    EXPECT_TRUE(lida.pedido);
    EXPECT_FALSE(lida.prevenda);
    EXPECT_EQ(lida.lotes.size(), 1);
}

// The pairing of the mirror's pre-sale lines with the pre-sale items loaded
// again: the same code, quantity and price first, then the same code (a
// pre-sale changed while the till was stopped keeps its items); an item left
// without a line is one the operator cancelled. Lines not from a pre-sale
// are never paired.
TEST(EspelhoVendaPareamento, ItensDePrevendaSemLinhaNoEspelho) {
    const auto linha = [](const char* texto) { return lerLinhaEspelhoItem(QString::fromLatin1(texto)); };
    struct Caso {
        const char* nome;
        QList<TLinhaEspelhoItem> linhas;
        QList<int> cancelados;
    } casos[] = {
        {"todas no espelho", {linha("1|2|2|2,5|PREVENDA"), linha("2|3|1|24,9|PREVENDA"), linha("3|2|1|2,5|PREVENDA")}, {}},
        {"a segunda do mesmo código cancelada", {linha("1|2|2|2,5|PREVENDA"), linha("2|3|1|24,9|PREVENDA")}, {3}},
        {"a primeira do mesmo código cancelada", {linha("1|3|1|24,9|PREVENDA"), linha("2|2|1|2,5|PREVENDA")}, {1}},
        {"preço mudado enquanto parado", {linha("1|2|2|2,4|PREVENDA"), linha("2|3|1|24,9|PREVENDA"), linha("3|2|1|2,5|PREVENDA")}, {}},
        {"nenhuma linha", {}, {1, 2, 3}},
    };
    TLista<TItemNF> itens;
    const auto item = [&itens](int numero, const char* codigo, double quantidade, const char* preco, bool prevenda) {
        std::unique_ptr<TItemNF> i = TItemNF::Novo();
        i->_numeroItem = numero;
        i->_codigo = QString::fromLatin1(codigo);
        i->_quantidade = quantidade;
        i->_PrecoReal = *Currency::deTexto(QString::fromLatin1(preco));
        i->_itemDePrevenda = prevenda;
        itens.Add(std::move(i));
    };
    item(1, "2", 2, "2.5", true);
    item(2, "3", 1, "24.9", true);
    item(3, "2", 1, "2.5", true);
    item(4, "5", 1, "4.99", false);   // read beside the pre-sale
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(itensDePrevendaForaDoEspelho(&itens, c.linhas), c.cancelados);
    }
    EXPECT_TRUE(itensDePrevendaForaDoEspelho(nullptr, {}).isEmpty());

    // What the editor wrote goes to the item its line pairs with: the second
    // line of code 2 (one unit) is item 3 whatever the order of the lines,
    // and a line the editor never changed gives nothing.
    TLinhaEspelhoItem editada = linha("3|2|1|2,5|PREVENDA");
    editada.edicao = TEdicaoItemEspelho{};
    editada.edicao->CFOP = QStringLiteral("5405");
    editada.edicao->cupomTroca = true;
    const auto edicoes = edicoesDosItensDePrevenda(&itens, {editada, linha("1|2|2|2,5|PREVENDA"), linha("2|3|1|24,9|PREVENDA")});
    ASSERT_EQ(edicoes.size(), 1);
    EXPECT_EQ(edicoes[0].first, 3);
    EXPECT_EQ(edicoes[0].second, *editada.edicao);
    EXPECT_TRUE(edicoesDosItensDePrevenda(&itens, {linha("1|2|2|2,5|PREVENDA")}).isEmpty());
}

// The payment screen's percentage: written with its four decimals and read
// back as written, put on the lines after they and the prize are back (with
// or without pre-sales, which it does not count as one); a percentage that
// cannot be read is left out, the lines still come back, and it is told.
TEST_F(EspelhoVendaArquivos, ReplayDoDescontoDoPagamentoDepoisDasLinhasEDoPremio) {
    EXPECT_EQ(linhaEspelhoDesconto(Currency::deBruto(73788)), QStringLiteral("DESCONTO|7,3788"));
    EXPECT_EQ(linhaEspelhoDesconto(Currency::deBruto(-80574)), QStringLiteral("DESCONTO|-8,0574"));
    EXPECT_EQ(lerLinhaEspelhoDesconto(QStringLiteral("DESCONTO|-8,0574")), Currency::deBruto(-80574));
    EXPECT_EQ(lerLinhaEspelhoDesconto(QStringLiteral("DESCONTO|10")), Currency::deBruto(100000));
    for (const char* ruim : {"DESCONTO|", "DESCONTO|abc", "DESCONTO|1e3", "DESCONTO|1,00005", "DESCONTO|100,01",
                             "DESCONTO|-1000,0001", "DESCONTO|1.5", "PREMIO|2"})
        EXPECT_FALSE(lerLinhaEspelhoDesconto(QString::fromLatin1(ruim))) << ruim;

    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(itens, "1|101|2|3,5\r\n2|202|1,5|10\r\n");
    struct Caso {
        const char* nome;
        QByteArray destinatario;
        QStringList passos;
        QString parada;
    } casos[] = {
        {"só itens", "57|8|NFC-e|123|N|1\r\nDESCONTO|10,0000\r\n",
         {QStringLiteral("dest 57/N"), QStringLiteral("item 101 2 3,5"), QStringLiteral("item 202 1,5 10"),
          QStringLiteral("desconto 10,0000")},
         {}},
        {"depois do prêmio", "57|8|NFC-e|123|N|1\r\nPREMIO|2\r\nDESCONTO|-8,0574\r\n",
         {QStringLiteral("dest 57/N"), QStringLiteral("item 101 2 3,5"), QStringLiteral("item 202 1,5 10"),
          QStringLiteral("premio 2"), QStringLiteral("desconto -8,0574")},
         {}},
        {"com pré-venda", "57|8|NFC-e|123|N|1\r\n000042|3|57|150,25\r\nDESCONTO|5\r\n",
         {QStringLiteral("dest 57/N"), QStringLiteral("prevenda 42"), QStringLiteral("desconto 5,0000")},
         {}},
        {"percentual ilegível", "57|8|NFC-e|123|N|1\r\nDESCONTO|x\r\n",
         {QStringLiteral("dest 57/N"), QStringLiteral("item 101 2 3,5"), QStringLiteral("item 202 1,5 10")},
         QStringLiteral("desconto do pagamento: o percentual 'x' não pôde ser lido")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverBytes(dest, c.destinatario);
        PassosGravados passos;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, c.passos);
        EXPECT_EQ(r.parada, c.parada);
    }
}

// The kits sold and the wholesale table go in the recipient file after the
// other lines and come back once the lines they cover are: never read as a
// pre-sale (whose items would then replace the lines), a kit line that
// cannot be read named and the kits then left as the lines brought them.
TEST_F(EspelhoVendaArquivos, ReplayDosKitsEDoAtacadoDepoisDasLinhas) {
    TLista<TProdutoComposto> kits;
    for (const auto& [codigo, quantidade, bruto] :
         {std::tuple{"12", 1.0, std::int64_t{199000}}, std::tuple{"7", 2.5, std::int64_t{123455}}}) {
        auto k = TProdutoComposto::Novo();
        k->_codigo = QString::fromLatin1(codigo);
        k->_quantidade = quantidade;
        k->_precoTotal = Currency::deBruto(bruto);
        kits.Add(std::move(k));
    }
    EXPECT_EQ(linhasEspelhoKitsETabela(&kits, false),
              (QStringList{QStringLiteral("KIT|12|1|19,9000"), QStringLiteral("KIT|7|2,5|12,3455"),
                           QStringLiteral("ATACADO")}));
    // A sale without kits at retail writes nothing new: its file reads as before.
    EXPECT_EQ(linhasEspelhoKitsETabela(nullptr, true), QStringList());
    EXPECT_EQ(lerLinhaEspelhoKit(QStringLiteral("KIT|7|2,5|12,3455")),
              (TLinhaEspelhoKit{QStringLiteral("7"), 2.5, Currency::deBruto(123455)}));
    for (const char* ruim : {"KIT|x|1|1", "KIT||1|1", "KIT|7|0|1", "KIT|7|-1|1", "KIT|7|1|-1", "KIT|7|1|1,00005",
                             "KIT|7|1e3|1", "KIT|7|1|", "KIT|7|9999999999|1", "PREMIO|7"})
        EXPECT_FALSE(lerLinhaEspelhoKit(QString::fromLatin1(ruim))) << ruim;

    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(itens, "1|3|1|11,8333\r\n2|4|2|4,0333\r\n");
    const QStringList linhas{QStringLiteral("dest 57/N"), QStringLiteral("item 3 1 11,8333"),
                             QStringLiteral("item 4 2 4,0333")};
    struct Caso {
        const char* nome;
        QByteArray destinatario;
        QStringList depoisDasLinhas;
        QStringList deFora;
        QString parada;
    } casos[] = {
        {"kit e atacado", "57|8|NFC-e|123|N|1\r\nKIT|12|1|19,9000\r\nATACADO\r\n",
         {QStringLiteral("kits 12/1/19,9000"), QStringLiteral("atacado")}, {}, {}},
        {"depois do prêmio, antes do desconto", "57|8|NFC-e|123|N|1\r\nPREMIO|2\r\nDESCONTO|5\r\nKIT|12|1|19,9\r\n",
         {QStringLiteral("premio 2"), QStringLiteral("kits 12/1/19,9000"), QStringLiteral("desconto 5,0000")}, {}, {}},
        {"kit ilegível", "57|8|NFC-e|123|N|1\r\nKIT|12|1|19,9000\r\nKIT|x|1|2\r\nATACADO\r\n",
         {QStringLiteral("atacado")}, {QStringLiteral("kit: KIT|x|1|2")}, {}},
        {"espelho anterior", "57|8|NFC-e|123|N|1\r\n", {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverBytes(dest, c.destinatario);
        PassosGravados passos;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, linhas + c.depoisDasLinhas);
        EXPECT_EQ(r.linhasDeixadasDeFora, c.deFora);
        EXPECT_EQ(r.parada, c.parada);
        EXPECT_EQ(r.prevendas, 0);
    }
}

TEST_F(EspelhoVendaArquivos, ReplayParaNaLinhaRuimDepoisDasJaRestauradas) {
    const QString itens = arquivo(nomeEspelhoItens());
    const QString dest = arquivo(nomeEspelhoDestinatario());
    escreverBytes(dest, "57|8|NFC-e|123|N|1\r\n");
    escreverBytes(itens, "1|101|1|1\r\n2|404|1|1\r\n3|303|1|1\r\n");
    PassosGravados passos;
    // A failing step stops the replay there and is noted with its line.
    TResultadoReplay parada = reproduzirEspelhos(itens, dest, passos);
    EXPECT_EQ(passos.passos, (QStringList{QStringLiteral("dest 57/N"), QStringLiteral("item 101 1 1")}));
    EXPECT_EQ(parada.parada, QStringLiteral("linha 2: Produto não encontrado"));
    EXPECT_EQ(parada.linhasRestauradas, QList<int>{1});
    EXPECT_EQ(parada.linhasNaoTentadas, QList<int>{3});
    EXPECT_FALSE(parada.inteira());

    // A line that cannot be read is left out and noted; the replay goes on.
    escreverBytes(itens, "1|101|1|1\r\n2|1O1|1|1\r\n3|303|2|-1\r\n4|505|1|1\r\n");   // letter O in the code
    passos.passos.clear();
    const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
    EXPECT_EQ(passos.passos, (QStringList{QStringLiteral("dest 57/N"), QStringLiteral("item 101 1 1"),
                                          QStringLiteral("item 505 1 1")}));
    EXPECT_EQ(r.itens, 2);
    EXPECT_EQ(r.linhasRestauradas, (QList<int>{1, 4}));
    EXPECT_TRUE(r.parada.isEmpty());
    EXPECT_TRUE(r.linhasNaoTentadas.isEmpty());
    EXPECT_EQ(r.linhasDeixadasDeFora,
              (QStringList{QStringLiteral("linha 2: '1O1' não é um valor inteiro válido"),
                           QStringLiteral("linha 3: valor de preço '-1' inválido")}));
}

// --- the sale screen's operations -------------------------------------------------------------

namespace {

// The other parts of the sale screen as the mirror sees them: the recipient
// form's choices, and a replay that rebuilds the sale the way the item
// construction does (appending the line and mirroring it).
class TelaEspelhoDeTeste : public ITelaEspelho {
public:
    explicit TelaEspelhoDeTeste(TPrincipal& p) : principal(p) {}

    bool opcoesDestinatarioNFe(TOpcoesDestinatarioNFe& o) override {
        if (!formularioExiste) return false;
        o = opcoes;
        return true;
    }
    void restaurarDestinatario(const TLinhaEspelhoDestinatario& l) override {
        DadosDestinatario d;
        (l.cpfCnpj.size() == 14 ? d.CNPJ : d.CPF) = l.cpfCnpj;
        d.codigo = l.codigo;
        d.codigoVendedor = l.codigoVendedor;
        principal.dest = TDestinatario2G::NovoDestinatario(d);
        principal.dest->_xNome = l.nome;   // as read, accents and all
    }
    void recarregarPrevenda(int numero) override { prevendas << numero; }
    void reentrarItem(const TLinhaEspelhoItem& l) override {
        if (l.codigo == QLatin1String("404")) throw Excecao(QStringLiteral("Produto não encontrado"));
        TLista<TItemNF>& lista = garantirLista(principal.listaDeItensNF);
        TItemNF* item = lista.Add(
            novoItem(lista.Count() + 1, l.codigo, textoParaFloat(l.quantidade), textoParaFloat(l.preco)));
        principal.gravarEspelhoVenda(item);
    }

    TPrincipal& principal;
    bool formularioExiste = true;
    TOpcoesDestinatarioNFe opcoes;
    QList<int> prevendas;
};

class EspelhoVendaTela : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        anteriorPasta = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(pasta.path()));
        QDir(pasta.path()).mkdir(QStringLiteral("inst"));
        definirPastaInstalacao(pasta.filePath(QStringLiteral("inst")));
        anteriorModulo = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        parceiros = std::make_unique<TelaEspelhoDeTeste>(*tela);
        tela->telaEspelho = parceiros.get();
        tela->isNFC = true;
    }
    void TearDown() override {
        parceiros.reset();
        tela.reset();
        DModulo = anteriorModulo;
        definirPastaInstalacao(QString());
        QDir::setCurrent(anteriorPasta);
    }

    // A new screen, as at the next login after a crash.
    void novoLogin() {
        tela = std::make_unique<TPrincipal>();
        parceiros = std::make_unique<TelaEspelhoDeTeste>(*tela);
        tela->telaEspelho = parceiros.get();
    }

    TItemNF* adicionarItem(const QString& codigo, double quantidade, double preco) {
        TLista<TItemNF>& lista = garantirLista(tela->listaDeItensNF);
        TItemNF* item = lista.Add(novoItem(lista.Count() + 1, codigo, quantidade, preco));
        tela->gravarEspelhoVenda(item);
        return item;
    }

    void definirDestinatario() {
        tela->dest = TDestinatario2G::NovoDestinatario(DadosDestinatario{});
        tela->dest->_CODIGO = QStringLiteral("57");
        tela->dest->_codigoVendedor = QStringLiteral("8");
        tela->dest->_CPF = QStringLiteral("12345678909");
        tela->dest->_xNome = QStringLiteral("JOÃO | AÇÚCAR & CIA");
        tela->indPres = 1;
    }

    static Currency total(const TLista<TItemNF>& itens) {
        Currency t;
        for (const TItemNF* i : itens) t = t + Currency::deExtended(i->_quantidade * i->_PrecoReal.paraExtended());
        return t;
    }

    QString itens() const { return pasta.filePath(nomeEspelhoItens()); }
    QString destinatario() const { return pasta.filePath(nomeEspelhoDestinatario()); }
    QString nfeLocal() const { return pasta.filePath(QStringLiteral("inst/") + nomeNFeLocal()); }

    QTemporaryDir pasta;
    QString anteriorPasta;
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anteriorModulo = nullptr;
    std::unique_ptr<TPrincipal> tela;
    std::unique_ptr<TelaEspelhoDeTeste> parceiros;
};

const QByteArray ITENS_DA_VENDA = QByteArray("1|101|2|3,5\r\n"
                                             "2|202|1,5|10,99\r\n"
                                             "3|303|0,333|1234,5678\r\n");
const QByteArray DESTINATARIO_DA_VENDA = QByteArray("57|8|NFC-e|12345678909|JO\xC3O \xA6 A\xC7\xDA" "CAR & CIA|1\r\n");

} // namespace

TEST_F(EspelhoVendaTela, VendaGravadaItemAItemELidaNoProximoLogin) {
    adicionarItem(QStringLiteral("101"), 2, 3.5);
    adicionarItem(QStringLiteral("202"), 1.5, 10.99);
    adicionarItem(QStringLiteral("303"), 0.333, 1234.5678);
    definirDestinatario();
    tela->preencherEspelhoNFDestinatario();
    EXPECT_EQ(lerBytes(itens()), ITENS_DA_VENDA);
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA);
    const Currency totalAntes = total(*tela->listaDeItensNF);

    novoLogin();
    tela->isNFC = false;
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    tela->restaurarVendaPendente();

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    EXPECT_TRUE(tela->existeVendaPendente);
    EXPECT_FALSE(tela->replayDoEspelhoEmCurso);
    EXPECT_TRUE(tela->isNFC);
    EXPECT_EQ(tela->pgcNFC->currentWidget(), tela->tsNFC);
    EXPECT_EQ(tela->indPres, 1);
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("57"));
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("8"));
    EXPECT_EQ(tela->dest->_CPF, QStringLiteral("12345678909"));
    EXPECT_EQ(tela->dest->_xNome, QStringLiteral("JOÃO | AÇÚCAR & CIA"));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    const TLista<TItemNF>& lidos = *tela->listaDeItensNF;
    EXPECT_EQ(lidos[1]->_codigo, QStringLiteral("202"));
    EXPECT_DOUBLE_EQ(lidos[1]->_quantidade, 1.5);
    EXPECT_EQ(lidos[2]->_PrecoReal, Currency::deDouble(1234.5678));
    EXPECT_EQ(total(lidos), totalAntes);
    // The replay did not write its items a second time.
    EXPECT_EQ(lerBytes(itens()), ITENS_DA_VENDA);
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA);
}

TEST_F(EspelhoVendaTela, ItensEDestinatarioDepoisDaRestauracaoTambemSaoGravados) {
    adicionarItem(QStringLiteral("101"), 2, 3.5);
    definirDestinatario();
    tela->preencherEspelhoNFDestinatario();
    novoLogin();
    tela->restaurarVendaPendente();
    ASSERT_TRUE(tela->existeVendaPendente);

    adicionarItem(QStringLiteral("505"), 4, 1.25);
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|2|3,5\r\n2|505|4|1,25\r\n"));
    tela->dest->_xNome = QStringLiteral("OUTRO");
    tela->preencherEspelhoNFDestinatario();
    EXPECT_EQ(lerBytes(destinatario()), QByteArray("57|8|NFC-e|12345678909|OUTRO|1\r\n"));

    // And a crash now brings both items back.
    novoLogin();
    tela->restaurarVendaPendente();
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
    EXPECT_EQ((*tela->listaDeItensNF)[1]->_codigo, QStringLiteral("505"));
}

TEST_F(EspelhoVendaTela, CancelamentoEAlteracaoReescrevemOEspelho) {
    adicionarItem(QStringLiteral("101"), 2, 3.5);
    adicionarItem(QStringLiteral("202"), 1, 5);
    adicionarItem(QStringLiteral("303"), 3, 1);
    // The second item is cancelled: its line moves out and the others keep their numbers.
    TLista<TItemNF>& lista = *tela->listaDeItensNF;
    garantirLista(tela->listaDeItensCancelados).Add(lista.Extract(1));
    tela->gravarEspelhoVenda();
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|2|3,5\r\n2|303|3|1\r\n"));

    lista[0]->_quantidade = 5;
    lista[0]->_PrecoReal = Currency::deDouble(3.25);
    tela->gravarEspelhoVenda();
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|5|3,25\r\n2|303|3|1\r\n"));

    lista.Clear();
    tela->gravarEspelhoVenda();
    EXPECT_EQ(lerBytes(itens()), QByteArray());
}

TEST_F(EspelhoVendaTela, PrevendasCarregadasVaoNoEspelhoDoDestinatarioESaoRecarregadas) {
    adicionarItem(QStringLiteral("101"), 1, 2)->_itemDePrevenda = true;   // an item of the pre-sale
    tela->gravarEspelhoVenda();
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|1|2|PREVENDA\r\n"));
    definirDestinatario();
    auto p = TPrevenda::Novo();
    p->_numero = QStringLiteral("000042");
    p->_codigoVendedor = 8;
    p->_codigoCliente = 57;
    p->_valor = Currency::deDouble(2);
    garantirLista(tela->listaDePrevendas).Add(std::move(p));
    tela->preencherEspelhoNFDestinatario();
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA + QByteArray("000042|8|57|2\r\nITENS|PREVENDA\r\n"));

    novoLogin();
    tela->restaurarVendaPendente();
    EXPECT_EQ(parceiros->prevendas, QList<int>{42});
    EXPECT_FALSE(tela->listaDeItensNF);   // the item mirror is not replayed
}

TEST_F(EspelhoVendaTela, LoginSemVendaPendente) {
    struct Caso {
        const char* nome;
        bool comItens;
        bool comDestinatario;
        const char* atividade;
    } casos[] = {
        {"sem arquivos", false, false, ""},
        {"só o espelho dos itens", true, false, ""},
        {"só o espelho do destinatário", false, true, ""},
        {"atividade H", true, true, "H"},
    };
    for (const Caso& c : casos) {
        QFile::remove(itens());
        QFile::remove(destinatario());
        if (c.comItens) escreverBytes(itens(), ITENS_DA_VENDA);
        if (c.comDestinatario) escreverBytes(destinatario(), DESTINATARIO_DA_VENDA);
        novoLogin();
        tela->existeVendaPendente = true;
        tela->tipoAtividade = QString::fromLatin1(c.atividade);
        tela->restaurarVendaPendente();
        EXPECT_FALSE(tela->existeVendaPendente) << c.nome;
        EXPECT_TRUE(roteiro.mostradas().empty()) << c.nome;
        EXPECT_FALSE(tela->listaDeItensNF) << c.nome;
        EXPECT_EQ(QFile::exists(itens()), c.comItens) << c.nome;
        EXPECT_EQ(QFile::exists(destinatario()), c.comDestinatario) << c.nome;
    }
}

// A mirror of the NF-e tab restores nothing: its files are set aside, so the
// next sale never lands after its lines.
TEST_F(EspelhoVendaTela, EspelhoDeNFeMostraAMensagemENaoRestauraNada) {
    escreverBytes(itens(), ITENS_DA_VENDA);
    escreverBytes(destinatario(), "57|8|NF-e|12345678909|N|3\r\n");
    tela->restaurarVendaPendente();
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_FALSE(tela->existeVendaPendente);
    EXPECT_EQ(tela->indPres, 3);
    EXPECT_FALSE(tela->dest);
    EXPECT_FALSE(tela->listaDeItensNF);
    EXPECT_FALSE(QFile::exists(itens()));
    EXPECT_FALSE(QFile::exists(destinatario()));
    const QStringList guardados = QDir(pasta.path()).entryList({QStringLiteral("EspelhoKE-*.txt")});
    ASSERT_EQ(guardados.size(), 1) << guardados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(lerBytes(pasta.filePath(guardados[0])), ITENS_DA_VENDA);
    const QString texto = roteiro.mostradas()[1].texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("O espelho da venda em aberto é de uma NF-e: a venda não foi recuperada.\r"
                                                "Nenhuma linha do espelho dos itens voltou.\rFicaram de fora:\rlinhas 1, 2, 3\r")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(guardados[0])) << texto.toStdString();

    // The next sale starts clean files.
    tela->isNFC = true;
    adicionarItem(QStringLiteral("505"), 1, 2);
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|505|1|2\r\n"));
}

// A step that fails stops the restore after the lines already restored; the
// files are set aside and written again from what came back.
TEST_F(EspelhoVendaTela, FalhaNaRestauracaoParaESeparaOsArquivos) {
    escreverBytes(itens(), "1|101|1|1\r\n2|404|1|1\r\n3|303|2|1\r\n");
    escreverBytes(destinatario(), DESTINATARIO_DA_VENDA);
    tela->restaurarVendaPendente();
    ASSERT_TRUE(tela->listaDeItensNF);
    EXPECT_EQ(tela->listaDeItensNF->Count(), 1);
    EXPECT_FALSE(tela->replayDoEspelhoEmCurso);
    EXPECT_TRUE(tela->existeVendaPendente);
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|1|1\r\n"));
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA);
    const QStringList guardados =
        QDir(pasta.path()).entryList({QStringLiteral("EspelhoKE-*.txt"), QStringLiteral("EspelhoKEDest-*.txt")});
    EXPECT_EQ(guardados.size(), 2) << guardados.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_TRUE(roteiro.mostradas()[1].texto.startsWith(
        QStringLiteral("A venda em aberto voltou só em parte.\rVoltaram do espelho dos itens: linha 1.\r"
                       "Ficaram de fora:\rlinha 2: Produto não encontrado\rlinha 3: não lida depois da parada\r"
                       "O espelho anterior foi guardado como EspelhoKE-")))
        << roteiro.mostradas()[1].texto.toStdString();
}

// The NF-e tab's launch without receivables is left out of the mirror; the
// sale tab's sale with an order (no receivables either) is mirrored with its
// order line and the order's lines marked, but not while the order is being
// imported.
TEST_F(EspelhoVendaTela, SemFinanceiroNaAbaNFeNaoEEspelhadoEPedidoNaAbaDeVendaE) {
    // The NF-e tab without its recipient form: no receivables.
    tela->isNFC = false;
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    ASSERT_EQ(tela->pgcNFC->currentWidget(), tela->tsNFE);
    definirDestinatario();
    tela->CkbDuplicata->setChecked(true);
    adicionarItem(QStringLiteral("101"), 1, 1);
    tela->preencherEspelhoNFDestinatario();
    EXPECT_FALSE(QFile::exists(itens()));
    EXPECT_FALSE(QFile::exists(destinatario()));
    tela->listaDeItensNF.reset();
    tela->dest.reset();

    // The sale tab with an order being imported: nothing yet.
    tela->isNFC = true;
    tela->pgcNFC->setCurrentWidget(tela->tsNFC);
    ASSERT_EQ(tela->pgcNFC->currentWidget(), tela->tsNFC);
    definirDestinatario();
    std::unique_ptr<TPedido> pedido = TPedido::Novo();
    pedido->_numero = QStringLiteral("P77");
    pedido->_codigoPessoa = 57;
    garantirLista(tela->listaDePedidos).Add(std::move(pedido));
    tela->pedidoEmImportacao = true;
    adicionarItem(QStringLiteral("101"), 1, 1);
    tela->preencherEspelhoNFDestinatario();
    EXPECT_FALSE(QFile::exists(itens()));
    EXPECT_FALSE(QFile::exists(destinatario()));
    // Imported: the order and its line, marked.
    tela->pedidoEmImportacao = false;
    (*tela->listaDeItensNF)[0]->_itemDePedido = true;
    EXPECT_FALSE(tela->vendaForaDoEspelho());
    tela->preencherEspelhoNFDestinatario();
    tela->gravarEspelhoVenda();
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|1|1|PEDIDO\r\n"));
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA + QByteArray("PEDIDO|P77|57|0\r\n"));
    QFile::remove(itens());
    QFile::remove(destinatario());

    // Without orders.
    (*tela->listaDeItensNF)[0]->_itemDePedido = false;
    tela->listaDePedidos.reset();
    tela->gravarEspelhoVenda((*tela->listaDeItensNF)[0]);
    tela->preencherEspelhoNFDestinatario();
    EXPECT_EQ(lerBytes(itens()), QByteArray("1|101|1|1\r\n"));
    EXPECT_EQ(lerBytes(destinatario()), DESTINATARIO_DA_VENDA);
}

TEST_F(EspelhoVendaTela, ApagarEspelhos) {
    tela->apagarEspelhos();   // nothing there: nothing happens
    escreverBytes(itens(), ITENS_DA_VENDA);
    escreverBytes(destinatario(), DESTINATARIO_DA_VENDA);
    escreverBytes(pasta.filePath(QStringLiteral("outro.txt")), "x");
    tela->apagarEspelhos();
    EXPECT_FALSE(QFile::exists(itens()));
    EXPECT_FALSE(QFile::exists(destinatario()));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("outro.txt"))));

    // Names are found ignoring case, as on Windows.
    escreverBytes(pasta.filePath(QStringLiteral("ESPELHOKE.TXT")), ITENS_DA_VENDA);
    EXPECT_EQ(QFileInfo(TPrincipal::caminhoEspelhoItens()).fileName(), QStringLiteral("ESPELHOKE.TXT"));
    tela->apagarEspelhos();
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("ESPELHOKE.TXT"))));
}

// --- temp_NF.txt ----------------------------------------------------------------------------

namespace {

class NFeLocalTela : public EspelhoVendaTela {
protected:
    void SetUp() override {
        EspelhoVendaTela::SetUp();
        tela->isNFC = false;
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        parceiros->opcoes.tipoLancamento = 2;
        parceiros->opcoes.natureza = 0;
        parceiros->opcoes.indicadorPresenca = 1;
        parceiros->opcoes.tipoFrete = 0;
        parceiros->opcoes.valorFrete = QStringLiteral("15,50");
        parceiros->opcoes.transportadora = QStringLiteral("TRANSPORTES SÃO JOSÉ | 44");
    }

    TItemNF* itemDaNota(const QString& codigo, const QString& descricao) {
        TItemNF* item =
            garantirLista(tela->listaDeItensNF).Add(novoItem(tela->listaDeItensNF->Count() + 1, codigo, 2, 3.5));
        item->_descricao = descricao;
        item->_CFOP = QStringLiteral("5102");
        item->_CST_ICMS = QStringLiteral("000");
        item->_pAliquota_ICMS = 18;
        item->_unidade = QStringLiteral("UN");
        item->_NCM = QStringLiteral("73181500");
        return item;
    }
};

} // namespace

TEST_F(NFeLocalTela, GravaOArquivoNaPastaDeInstalacao) {
    definirDestinatario();
    itemDaNota(QStringLiteral("101"), QStringLiteral("PARAFUSO 3|8 AÇO"));
    tela->salvarNFeLocal();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("NF-e armazenada com sucesso! Esta nota, somente poderá ser recuperada neste mesmo computador."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    EXPECT_EQ(lerBytes(nfeLocal()), QByteArray("REG0|2|0|1|0|15,50|\r\n"
                                               "REG1|57| |8|44|TRANSPORTES S\xC3O JOS\xC9 \xA6 44\r\n"
                                               "REG2|101-PARAFUSO 3\xA6" "8 A\xC7O|5102|000|18|0|| |2|3,5||UN|73181500|\r\n"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(nomeNFeLocal())));   // not in the current folder
    EXPECT_TRUE(tela->listaDeItensNF && tela->listaDeItensNF->Count() == 1);   // the note stays on screen

    // Saving again keeps only the second note.
    tela->listaDeItensNF->Clear();
    itemDaNota(QStringLiteral("7"), QStringLiteral("LUVA"));
    tela->salvarNFeLocal();
    const TNFeLocal nota = lerNFeLocal(lerLinhasAteVazia(nfeLocal()));
    ASSERT_EQ(nota.itens.size(), 1);
    EXPECT_EQ(nota.itens[0].codigo, QStringLiteral("7"));
    EXPECT_EQ(nota.opcoes.transportadora, QStringLiteral("TRANSPORTES SÃO JOSÉ | 44"));
}

TEST_F(NFeLocalTela, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        bool isNFC;
        bool comItem;
        bool formulario;
        int tipo;
        const char* mensagem;
    } casos[] = {
        {"aba de venda", true, true, true, 2, "Opção disponível somente para NF-e."},
        {"sem itens", false, false, true, 2, "Para este procedimento, é necessário pelo menos um item na NF-e."},
        {"tipo F6", false, true, true, 1, "Opção válida somente para o tipo \"[F7] Natureza da Operação\"."},
        {"sem formulário", false, true, false, 2, "Opção válida somente para o tipo \"[F7] Natureza da Operação\"."},
    };
    for (const Caso& c : casos) {
        ui::RoteiroAtivo r;
        tela->isNFC = c.isNFC;
        tela->listaDeItensNF.reset();
        if (c.comItem) itemDaNota(QStringLiteral("101"), QStringLiteral("X"));
        parceiros->formularioExiste = c.formulario;
        parceiros->opcoes.tipoLancamento = c.tipo;
        tela->salvarNFeLocal();
        ASSERT_EQ(r.mostradas().size(), 1u) << c.nome;
        EXPECT_EQ(r.mostradas()[0].texto, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(r.mostradas()[0].titulo, QStringLiteral("Atenção")) << c.nome;
        EXPECT_EQ(r.mostradas()[0].icone, ui::Icone::Aviso) << c.nome;
        EXPECT_FALSE(QFile::exists(nfeLocal())) << c.nome;
    }
}

TEST_F(NFeLocalTela, FalhaAoGravarMostraOErro) {
    itemDaNota(QStringLiteral("101"), QStringLiteral("X"));
    definirPastaInstalacao(pasta.filePath(QStringLiteral("nao-existe")));
    tela->salvarNFeLocal();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Ocorreu um erro ao armazenar esta NF-e!"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
}

// --- the whole road on the demo store: rung up, crashed, recovered -------------------------

namespace {

class EspelhoVendaEmBanco : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        definirPastaInstalacao(pasta.path());
        anterior = Principal;
        novoLogin();
    }
    void TearDown() override {
        Principal = anterior;
        tela.reset();
        definirPastaInstalacao(QString());
        if (!pastaAnterior.isEmpty()) QDir::setCurrent(pastaAnterior);
        TesteEmModulo::TearDown();
    }

    // A fresh sale screen with the demo store's settings, as after a login.
    void novoLogin() {
        Principal = nullptr;
        tela.reset();
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        TPrincipal& t = *tela;
        prepararTurnoDeTeste(t);
        t.isNFC = true;
    }

    bool ler(const QString& codigo, const QString& quantidade) {
        tela->edtQtdC->setText(quantidade);
        return tela->adicionarItemPeloCodigo(codigo, QStringLiteral("00,01,04,09,"), false);
    }

    QString arquivo(const QString& nome) const { return pasta.filePath(nome); }

    // What a cash operation whose COMMIT's answer was lost leaves: its key
    // committed (`gravada`) on a session of its own, as the lost one was, or
    // not, and its file (`arquivoPendente`) with what the operation stores.
    bool caixaEmDuvida(int tipo, int numero, bool gravada, const QString& arquivoPendente) {
        db::Operacao op = db::novaOperacao(QStringLiteral("SUPRIMENTO"), 1, QString::number(numero));
        if (gravada) {
            const std::unique_ptr<db::Conexao> perdida = banco().novaConexao(QStringLiteral("Perdida"));
            db::prepararOperacao(*perdida);
            db::Transacao t(*perdida);
            db::registrarOperacao(*perdida, op);
            t.confirmar();
        }
        QJsonObject dados;
        dados.insert(QStringLiteral("tipoCaixa"), tipo);
        dados.insert(QStringLiteral("valor"), QStringLiteral("50,0000"));
        dados.insert(QStringLiteral("autorizou"), QString());
        dados.insert(QStringLiteral("justificativa"), QStringLiteral("Passar Troco"));
        dados.insert(QStringLiteral("especie"), tipo == CAIXA_SANGRIA ? QStringLiteral("Dinheiro") : QString());
        dados.insert(QStringLiteral("numero"), QString::number(numero));
        return guardarPendencia(arquivoPendente, {op, dados});
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    ui::RoteiroAtivo roteiro;
    TPrincipal* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
};

} // namespace

TEST_P(EspelhoVendaEmBanco, VendaInterrompidaVoltaNoProximoLogin) {
    ASSERT_TRUE(ler(QStringLiteral("2"), QStringLiteral("2")));
    ASSERT_TRUE(ler(QStringLiteral("3"), QStringLiteral("3")));
    tela->dest = tela->getDestinatario(2, QString(), QStringLiteral("MARIA DA SILVA"), QStringLiteral("4"), QString());
    ASSERT_TRUE(tela->dest);
    tela->preencherEspelhoNFDestinatario();
    const QByteArray itensGravados = lerBytes(arquivo(nomeEspelhoItens()));
    const QByteArray destinatarioGravado = lerBytes(arquivo(nomeEspelhoDestinatario()));
    EXPECT_EQ(itensGravados, QByteArray("1|2|2|2,5\r\n2|3|3|24,9\r\n"));
    EXPECT_TRUE(destinatarioGravado.startsWith("2|4|NFC-e|")) << destinatarioGravado.constData();
    ASSERT_TRUE(tela->totaisNF);
    const Currency totalAntes = tela->totaisNF->_vTotalNF;
    EXPECT_EQ(totalAntes, Currency::deDouble(79.7));

    // The program stops here without a reset; the next login replays the sale.
    novoLogin();
    tela->restaurarVendaPendente();
    EXPECT_TRUE(tela->existeVendaPendente);
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("2"));
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("4"));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
    EXPECT_EQ((*tela->listaDeItensNF)[0]->_codigo, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ((*tela->listaDeItensNF)[0]->_quantidade, 2);
    EXPECT_EQ((*tela->listaDeItensNF)[1]->_codigo, QStringLiteral("3"));
    EXPECT_EQ((*tela->listaDeItensNF)[1]->_PrecoReal, Currency::deDouble(24.9));
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->totaisNF->_vTotalNF, totalAntes);
    EXPECT_EQ(lerBytes(arquivo(nomeEspelhoItens())), itensGravados);
    EXPECT_EQ(lerBytes(arquivo(nomeEspelhoDestinatario())), destinatarioGravado);

    // An item added to the recovered sale is mirrored as well.
    ASSERT_TRUE(ler(QStringLiteral("5"), QStringLiteral("1")));
    EXPECT_EQ(lerBytes(arquivo(nomeEspelhoItens())), itensGravados + QByteArray("3|5|1|4,99\r\n"));

    // The reset that ends the sale deletes both files.
    tela->cancelarTela(1, false, false);
    EXPECT_FALSE(QFile::exists(arquivo(nomeEspelhoItens())));
    EXPECT_FALSE(QFile::exists(arquivo(nomeEspelhoDestinatario())));
}

// Lines whose numbers cannot be read are told at the restore and left out;
// never a line at price or quantity 0; a product that no longer exists stops
// the restore there; a mirror of the NF-e tab restores nothing. Whenever the
// restore did not bring everything back, the files are set aside under a
// dated name, the operator is told which lines came back and which did not,
// and the mirror starts again from the screen: a second crash brings back
// exactly the second sale, never a line of the first files.
TEST_P(EspelhoVendaEmBanco, EspelhoDanificadoDeixaDeForaSoAsLinhasIlegiveis) {
    const QByteArray destinatarioNFCe = "1|0|NFC-e||CONSUMIDOR FINAL|1\r\n";
    struct Caso {
        const char* nome;
        QByteArray itens;
        QByteArray destinatario;
        QStringList voltaram;    // the codes on screen after the restore
        const char* foraDaVenda; // the lines told as left out
        const char* voltaramNoAviso;
    };
    const auto comMeio = [](const char* ruim) -> QByteArray { return QByteArray("1|2|2|2,5\r\n") + ruim + "\r\n3|5|1|4,99\r\n"; };
    const QStringList doisECinco{QStringLiteral("2"), QStringLiteral("5")};
    const char* linhasUmETres = "Voltaram do espelho dos itens: linhas 1, 3.";
    const Caso casos[] = {
        {"quantidade negativa", comMeio("2|3|-1|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de quantidade '-1' inválido", linhasUmETres},
        {"quantidade zero", comMeio("2|3|0|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de quantidade '0' inválido", linhasUmETres},
        {"preço negativo", comMeio("2|3|1|-24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de preço '-24,9' inválido", linhasUmETres},
        {"preço NaN", comMeio("2|3|1|NaN"), destinatarioNFCe, doisECinco, "linha 2: valor de preço 'NaN' inválido",
         linhasUmETres},
        {"quantidade infinita", comMeio("2|3|inf|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de quantidade 'inf' inválido", linhasUmETres},
        {"preço em texto", comMeio("2|3|1|vinte"), destinatarioNFCe, doisECinco,
         "linha 2: valor de preço 'vinte' inválido", linhasUmETres},
        {"quantidade vazia", comMeio("2|3||24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de quantidade '' inválido", linhasUmETres},
        {"quantidade enorme", comMeio("2|3|99999999999999999999|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: valor de quantidade '99999999999999999999' inválido", linhasUmETres},
        {"preço com expoente", comMeio("2|3|1|1e308"), destinatarioNFCe, doisECinco,
         "linha 2: valor de preço '1e308' inválido", linhasUmETres},
        {"código em texto", comMeio("2|TRES|1|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: 'TRES' não é um valor inteiro válido", linhasUmETres},
        {"código negativo", comMeio("2|-3|1|24,9"), destinatarioNFCe, doisECinco,
         "linha 2: '-3' não é um valor inteiro válido", linhasUmETres},
        {"produto que não existe mais", comMeio("2|9999|1|1"), destinatarioNFCe, {QStringLiteral("2")},
         "linha 2: Produto não encontrado: 9999\rlinha 3: não lida depois da parada",
         "Voltaram do espelho dos itens: linha 1."},
        {"produto que não existe mais na primeira linha", "1|9999|1|1\r\n2|2|2|2,5\r\n", destinatarioNFCe, {},
         "linha 1: Produto não encontrado: 9999\rlinha 2: não lida depois da parada",
         "Nenhuma linha do espelho dos itens voltou."},
        {"espelho da aba NF-e", comMeio("2|3|1|24,9"), "1|0|NF-e||CONSUMIDOR FINAL|1\r\n", {}, "linhas 1, 2, 3",
         "Nenhuma linha do espelho dos itens voltou."},
    };
    const auto codigosNaTela = [&] {
        QStringList c;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF) c << i->_codigo;
        return c;
    };
    const auto guardados = [&] {
        return QDir(pasta.path()).entryList({QStringLiteral("EspelhoKE-*.txt"), QStringLiteral("EspelhoKEDest-*.txt")},
                                            QDir::Files, QDir::Name);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        novoLogin();
        roteiro.roteiro().mostradas.clear();
        escreverBytes(arquivo(nomeEspelhoItens()), c.itens);
        escreverBytes(arquivo(nomeEspelhoDestinatario()), c.destinatario);

        tela->restaurarVendaPendente();

        EXPECT_EQ(codigosNaTela(), c.voltaram);
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF) {
                EXPECT_GT(i->_quantidade, 0);
                EXPECT_GT(i->_PrecoReal, Currency());
            }
        if (c.voltaram == doisECinco) {
            ASSERT_TRUE(tela->totaisNF);
            EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deDouble(9.99));
        }
        // The old files set aside whole, under a dated name.
        const QStringList separados = guardados();
        ASSERT_EQ(separados.size(), 2) << separados.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(separados[0].startsWith(QStringLiteral("EspelhoKE-20")));
        EXPECT_TRUE(separados[1].startsWith(QStringLiteral("EspelhoKEDest-20")));
        EXPECT_EQ(lerBytes(arquivo(separados[0])), c.itens);
        EXPECT_EQ(lerBytes(arquivo(separados[1])), c.destinatario);
        // The operator is told what came back, what did not, and where the old files are.
        // (The product look-up tells its own failure first.)
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        ASSERT_EQ(roteiro.mostradas().size(), QString::fromUtf8(c.foraDaVenda).contains(QStringLiteral("Produto não encontrado")) ? 3u : 2u)
            << textos.join(QStringLiteral(" / ")).toStdString();
        const QString aviso = roteiro.mostradas().back().texto;
        EXPECT_TRUE(aviso.contains(QLatin1Char('\r') + QString::fromUtf8(c.voltaramNoAviso) +
                                   QStringLiteral("\rFicaram de fora:\r") + QString::fromUtf8(c.foraDaVenda) +
                                   QStringLiteral("\rO espelho anterior foi guardado como ") + separados[0] +
                                   QStringLiteral(" e ") + separados[1] + QLatin1Char('.')))
            << aviso.toStdString();
        EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Atenção"));
        // The mirror holds the sale as restored, no more.
        QByteArray naTela;
        if (tela->listaDeItensNF)
            for (int i = 0; i < tela->listaDeItensNF->Count(); ++i)
                naTela += linhaEspelhoItem(i + 1, *(*tela->listaDeItensNF)[i]).toLatin1() + "\r\n";
        // (Nothing on screen: no file, and the next sale starts a new one.)
        EXPECT_EQ(QFile::exists(arquivo(nomeEspelhoItens())), !naTela.isEmpty());
        if (!naTela.isEmpty()) {
            EXPECT_EQ(lerBytes(arquivo(nomeEspelhoItens())), naTela);
        }
        EXPECT_EQ(QFile::exists(arquivo(nomeEspelhoDestinatario())), bool(tela->dest));

        // The sale goes on (or a new one starts) and the program crashes again.
        ASSERT_TRUE(ler(QStringLiteral("3"), QStringLiteral("2")));
        if (!tela->dest)
            tela->dest =
                tela->getDestinatario(2, QString(), QStringLiteral("MARIA DA SILVA"), QStringLiteral("4"), QString());
        ASSERT_TRUE(tela->dest);
        tela->preencherEspelhoNFDestinatario();
        const QString destinatarioDaSegunda = tela->dest->_CODIGO;
        const QStringList segundaVenda = codigosNaTela();
        ASSERT_EQ(segundaVenda, c.voltaram + QStringList{QStringLiteral("3")});
        ASSERT_TRUE(tela->totaisNF);
        const Currency totalDaSegunda = tela->totaisNF->_vTotalNF;

        novoLogin();
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        // Exactly the second sale comes back, whole: nothing set aside this time.
        EXPECT_EQ(codigosNaTela(), segundaVenda);
        ASSERT_TRUE(tela->dest);
        EXPECT_EQ(tela->dest->_CODIGO, destinatarioDaSegunda);
        ASSERT_TRUE(tela->totaisNF);
        EXPECT_EQ(tela->totaisNF->_vTotalNF, totalDaSegunda);
        EXPECT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(guardados(), separados);

        tela->cancelarTela(1, false, false);
        EXPECT_FALSE(QFile::exists(arquivo(nomeEspelhoItens())));
        for (const QString& g : separados) QFile::remove(arquivo(g));
    }
}

// The mark a store leaves right before its commit: at the login, a mark whose
// launch is in the database means the sale was stored and the program stopped
// before its mirror went; the mirror is discarded with a line in the event
// log. A mark whose launch is not there (the commit never came) goes, and the
// sale comes back.
// The mark names its sale (number, status, customer, till, business date,
// value): the login discards the mirror only when that very launch is
// stored. Another till's sale under a number this till freed (its store
// never committed) is not this sale: the operator is told and the sale
// restored.
TEST_P(EspelhoVendaEmBanco, MarcaDeVendaGravadaDescartaOEspelho) {
    const QDate hoje(2026, 3, 14);
    // 000077: this till's (till 1) sale of 5,00 to the final consumer; 000078:
    // another till's (till 2) sale of 5,00 to the final consumer.
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, vlValor) "
                            "values ('000077', 1, 'F', 6, :D, 5), ('000078', 1, 'F', 6, :D, 5)"),
             {{"D", QDateTime(hoje, QTime(0, 0))}});
    executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cd_Caixa) values "
                            "('000077', 1, 'F', 1), ('000078', 1, 'F', 2)"));
    struct Caso {
        const char* nome;
        const char* marca;   // nullptr: no mark
        bool descartada;
        const char* aviso;   // part of the warning before the restore (nullptr: none)
    };
    const Caso casos[] = {
        {"sem marca", nullptr, false, nullptr},
        {"lançamento gravado", "000077|F|1|1|2026-03-14|5,0000\r\n", true, nullptr},
        {"lançamento que não foi gravado", "000079|F|1|1|2026-03-14|5,0000\r\n", false, "000079 não está"},
        {"número reusado por outro caixa", "000078|F|1|1|2026-03-14|5,0000\r\n", false, "000078 não está"},
        {"número reusado com outro valor", "000077|F|1|1|2026-03-14|7,5000\r\n", false, "000077 não está"},
        {"número reusado em outro dia", "000077|F|1|1|2026-03-13|5,0000\r\n", false, "000077 não está"},
        {"mesmo número de outro cliente", "000077|F|2|1|2026-03-14|5,0000\r\n", false, "000077 não está"},
        {"mesmo número em outra situação", "000077|C|1|1|2026-03-14|5,0000\r\n", false, "000077 não está"},
        // The old three-field form is looked up too (number, customer,
        // status, no other till's rows), never restored blindly.
        {"marca antiga de três campos, gravada", "000077|F|1\r\n", true, nullptr},
        {"marca antiga de três campos, de outro caixa", "000078|F|1\r\n", false, "000078 não está"},
        {"marca antiga de três campos, não gravada", "000079|F|1\r\n", false, "000079 não está"},
        {"marca ilegível", "000077\r\n", false, "não pôde ser lida"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        novoLogin();
        // This till is till 1 (what the old form's look-up goes by).
        tela->numeroDoCaixaECF = QStringLiteral("01");
        roteiro.roteiro().mostradas.clear();
        executar(QStringLiteral("delete from LogEventos"));
        QFile f(arquivo(nomeEspelhoItens()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("1|2|2|2,5\r\n");
        f.close();
        QFile d(arquivo(nomeEspelhoDestinatario()));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write("1|0|NFC-e||CONSUMIDOR FINAL|1\r\n");
        d.close();
        QFile::remove(arquivo(nomeEspelhoGravado()));
        if (c.marca) {
            QFile m(arquivo(nomeEspelhoGravado()));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
            m.write(c.marca);
        }

        tela->restaurarVendaPendente();

        EXPECT_FALSE(QFile::exists(arquivo(nomeEspelhoGravado())));
        EXPECT_EQ(QFile::exists(arquivo(nomeEspelhoItens())), !c.descartada);
        EXPECT_EQ(QFile::exists(arquivo(nomeEspelhoDestinatario())), !c.descartada);
        EXPECT_EQ(tela->existeVendaPendente, !c.descartada);
        EXPECT_EQ(tela->listaDeItensEstaVazia(), c.descartada);
        EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        if (c.descartada) {
            // Told once that it was stored; a mark of an older version names
            // no operation, so whether its order came out is not known.
            ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(textos[0].startsWith(
                QStringLiteral("O lançamento 000077 foi gravado. O pedido pode não ter sido impresso")))
                << textos[0].toStdString();
        } else {
            // The mark that names another launch is told before the restore.
            ASSERT_EQ(textos.size(), c.aviso ? 2 : 1) << textos.join(QStringLiteral(" / ")).toStdString();
            if (c.aviso) { EXPECT_TRUE(textos[0].contains(QString::fromUtf8(c.aviso))) << textos[0].toStdString(); }
            EXPECT_TRUE(textos.last().startsWith(QStringLiteral("Existe uma venda em aberto"))) << textos.last().toStdString();
        }
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, dsLancamento, cdUsuario, cdOpcao from LogEventos"));
        q.open();
        QStringList eventos;
        for (; !q.eof(); q.next())
            eventos << QStringList{q.campo(0).asString(), q.campo(1).asString().trimmed(), q.campo(2).asString(),
                                   q.campo(3).asString().trimmed()}
                           .join(QLatin1Char('|'));
        EXPECT_EQ(eventos, c.descartada ? QStringList{QStringLiteral("Espelho de venda já gravada descartado|000077|5|8")}
                                        : QStringList{});
        tela->cancelarTela(1, false, false);
    }
    // The look-up left nothing behind.
    EXPECT_EQ(modulo().conexao().emTransacao(), false);
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select count(*) from Lancto"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 2);
}

// A launch the screen does not mirror (no financial) leaves only its mark:
// the login settles it by the same look-up before the mark goes, and tells
// the operator whether it was stored (before, the mark went without a word).
TEST_P(EspelhoVendaEmBanco, MarcaSemEspelhoResolvidaEDita) {
    const QDate hoje(2026, 3, 14);
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, vlValor) "
                            "values ('000077', 1, 'F', 6, :D, 5)"),
             {{"D", QDateTime(hoje, QTime(0, 0))}});
    struct Caso {
        const char* marca;
        bool gravado;
        const char* aviso;
    };
    for (const Caso& c : {Caso{"000077|F|1|1|2026-03-14|5,0000\r\n", true, "O lançamento 000077 foi gravado."},
                          // A mark of an older version knows nothing of its COMMIT.
                          Caso{"000079|F|1|1|2026-03-14|5,0000\r\n", false,
                               "O programa parou ou a conexão com o banco de dados caiu antes de a gravação ser "
                               "confirmada, e o lançamento 000079 não foi gravado. Lance-o novamente."}}) {
        SCOPED_TRACE(c.marca);
        novoLogin();
        roteiro.roteiro().mostradas.clear();
        QFile::remove(arquivo(nomeEspelhoItens()));
        QFile::remove(arquivo(nomeEspelhoDestinatario()));
        QFile m(arquivo(nomeEspelhoGravado()));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write(c.marca);
        m.close();

        tela->restaurarVendaPendente();

        EXPECT_FALSE(QFile::exists(arquivo(nomeEspelhoGravado())));
        EXPECT_FALSE(tela->existeVendaPendente);
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
        QStringList textos;
        for (const ui::Mensagem& t : roteiro.mostradas()) textos << t.texto;
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textos[0].startsWith(QString::fromUtf8(c.aviso))) << textos[0].toStdString();
    }
}

namespace {

class ComprovantesContados : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&, const QString& lancamento,
                                        Currency) override {
        impressos << titulo.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + lancamento;
    }
    QStringList impressos;
};

} // namespace

// A supply or withdrawal whose COMMIT's answer was lost, the program then
// stopped, is settled at the next shift's start (the login's restore) by the
// look-up of its operation: stored, its receipt and its event-log row come
// once and the operator is told; not stored, the operator is told to make it
// again. Either way the file that kept it goes, and a second login does
// nothing. (Before, it waited for the next supply or withdrawal.)
TEST_P(EspelhoVendaEmBanco, OperacaoDeCaixaEmDuvidaResolvidaNoLogin) {
    ComprovantesContados comprovantes;
    IImpressaoCaixa* anterior = definirImpressaoCaixa(&comprovantes);
    struct Caso {
        const char* nome;
        int tipo;
        bool gravada;
        QStringList impressos;   // after both logins
        qint64 registros;        // event-log rows of the operation
        const char* aviso;       // part of the only message
    };
    const Caso casos[] = {
        {"suprimento gravado", CAIXA_SUPRIMENTO, true, {QStringLiteral("SUPRIMENTO 41")}, 1,
         "O suprimento de R$ 50,00 (lançamento 41), que estava sem confirmação, foi gravado; feito agora: o comprovante"},
        {"sangria gravada", CAIXA_SANGRIA, true, {QStringLiteral("SANGRIA 42")}, 1,
         "A sangria de R$ 50,00 (lançamento 42), que estava sem confirmação, foi gravada; feito agora: o comprovante"},
        {"suprimento não gravado", CAIXA_SUPRIMENTO, false, {}, 0, "o suprimento de R$ 50,00 (lançamento 43) não foi gravado"},
    };
    int numero = 41;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        novoLogin();
        tela->numeroDoCaixaECF = QStringLiteral("01");
        comprovantes.impressos.clear();
        executar(QStringLiteral("delete from LogEventos"));
        // What the lost COMMIT left: the operation's key committed or not,
        // and the file beside the till's other files.
        const QString arquivo = arquivoDePendencia(QString(), TCaixaOperacoes::nomeArquivoEmDuvida());
        ASSERT_TRUE(caixaEmDuvida(c.tipo, numero++, c.gravada, arquivo));

        for (int login = 1; login <= 2; ++login) {
            SCOPED_TRACE(login);
            if (login == 2) novoLogin();
            roteiro.roteiro().mostradas.clear();
            TRestauracaoVendaPrincipal(*tela).restaurarVendaInacabada();
            QStringList textos;
            for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
            if (login == 1) {
                ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
                EXPECT_TRUE(textos[0].contains(QString::fromUtf8(c.aviso))) << textos[0].toStdString();
            } else {
                EXPECT_TRUE(textos.isEmpty()) << textos.join(QStringLiteral(" / ")).toStdString();
            }
            EXPECT_FALSE(QFile::exists(arquivo));
            EXPECT_EQ(comprovantes.impressos, c.impressos);
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'"));
            q.open();
            EXPECT_EQ(q.campo(0).asLargeInt(), c.registros);
        }
    }
    definirImpressaoCaixa(anterior);
}

// The file of a supply left in doubt lives in the till's folder (the
// installation folder, with its Quorvel.ini), whatever folder the program
// runs in: the shift's start run from another current folder finds it there,
// settles it (stored: its receipt once, the operator told) and removes it, and
// leaves nothing in the current folder. (Before, it looked in the current
// folder, found nothing, and the supply stayed in doubt.)
TEST_P(EspelhoVendaEmBanco, OperacaoDeCaixaEmDuvidaNaPastaDoCaixaResolvidaDeOutraPastaAtual) {
    ComprovantesContados comprovantes;
    IImpressaoCaixa* anteriorImpressao = definirImpressaoCaixa(&comprovantes);
    tela->numeroDoCaixaECF = QStringLiteral("01");
    const QString noCaixa = arquivo(TCaixaOperacoes::nomeArquivoEmDuvida());
    ASSERT_TRUE(caixaEmDuvida(CAIXA_SUPRIMENTO, 44, true, noCaixa));

    QTemporaryDir outra;
    ASSERT_TRUE(outra.isValid());
    ASSERT_TRUE(QDir::setCurrent(outra.path()));
    roteiro.roteiro().mostradas.clear();
    TRestauracaoVendaPrincipal(*tela).restaurarVendaInacabada();
    QDir::setCurrent(pasta.path());
    QStringList textos;
    for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("(lançamento 44), que estava sem confirmação, foi gravado; feito agora: o comprovante")))
        << textos[0].toStdString();
    EXPECT_EQ(comprovantes.impressos, QStringList{QStringLiteral("SUPRIMENTO 44")});
    EXPECT_FALSE(QFile::exists(noCaixa));
    EXPECT_TRUE(QDir(outra.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << QDir(outra.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(QLatin1Char(' ')).toStdString();
    definirImpressaoCaixa(anteriorImpressao);
}

namespace {

// Marks a file immutable (the folder's owner, root included, can neither
// rename nor replace it) for as long as it lives: a file in use, a folder
// gone read-only. Empty `indisponivel()` when the file system allows it.
class ArquivoImutavel {
public:
    explicit ArquivoImutavel(const QString& caminho) : caminho_(caminho) { definir(true); }
    ~ArquivoImutavel() { liberar(); }
    void liberar() {
        if (ligado_) definir(false);
    }
    const QString& indisponivel() const { return indisponivel_; }

private:
    void definir(bool imutavel) {
        const int fd = ::open(QFile::encodeName(caminho_).constData(), O_RDONLY);
        if (fd < 0) {
            indisponivel_ = QStringLiteral("não abriu ") + caminho_;
            return;
        }
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = imutavel ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                ligado_ = imutavel;
            else if (imutavel)
                indisponivel_ = QStringLiteral("o sistema de arquivos não marca arquivos como imutáveis");
        } else if (imutavel) {
            indisponivel_ = QStringLiteral("o sistema de arquivos não marca arquivos como imutáveis");
        }
        ::close(fd);
    }
    QString caminho_;
    QString indisponivel_;
    bool ligado_ = false;
};

} // namespace

// A restore that stops half-way sets the old files aside; when that rename
// fails (the file in use, the folder read-only) the old lines stay in place,
// so no new item may enter after them: the operator is told, every item is
// refused (and the rename tried again) until the files can be set aside,
// then the next item enters a mirror that holds only this sale.
TEST_P(EspelhoVendaEmBanco, ArquivosQueNaoPodemSerGuardadosBarramNovosItens) {
    QFile f(arquivo(nomeEspelhoItens()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("1|2|2|2,5\r\n2|TRES|1|24,9\r\n");
    f.close();
    QFile d(arquivo(nomeEspelhoDestinatario()));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write("1|0|NFC-e||CONSUMIDOR FINAL|1\r\n");
    d.close();
    ArquivoImutavel preso(arquivo(nomeEspelhoItens()));
    if (!preso.indisponivel().isEmpty()) GTEST_SKIP() << preso.indisponivel().toStdString();

    tela->restaurarVendaPendente();
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_TRUE(roteiro.mostradas()[1].texto.contains(QStringLiteral("A venda em aberto voltou só em parte.")));
    EXPECT_TRUE(roteiro.mostradas()[1].texto.contains(QStringLiteral("não pôde ser guardado")))
        << roteiro.mostradas()[1].texto.toStdString();
    ASSERT_EQ(tela->listaDeItensNF->Count(), 1);
    EXPECT_FALSE(tela->espelhoPorSeparar.isEmpty());

    // Still in place: every item is refused, told, and nothing reaches the files.
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(ler(QStringLiteral("5"), QStringLiteral("1")));
    EXPECT_FALSE(ler(QStringLiteral("5"), QStringLiteral("1")));
    EXPECT_EQ(tela->listaDeItensNF->Count(), 1);
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Nenhum item novo entra")))
        << roteiro.mostradas()[0].texto.toStdString();
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("1|2|2|2,5\r\n2|TRES|1|24,9\r\n"));
    f.close();

    // Let go: the next item sets the old files aside and enters.
    preso.liberar();
    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(ler(QStringLiteral("5"), QStringLiteral("1")));
    EXPECT_TRUE(tela->espelhoPorSeparar.isEmpty());
    EXPECT_EQ(tela->listaDeItensNF->Count(), 2);
    QStringList guardados = QDir(pasta.path()).entryList({QStringLiteral("EspelhoKE-*.txt")});
    EXPECT_EQ(guardados.size(), 1) << guardados.join(QLatin1Char(' ')).toStdString();
    QStringList linhas = lerLinhasAteVazia(arquivo(nomeEspelhoItens()));
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(campoEspelho(linhas[0], 2), QStringLiteral("2"));
    EXPECT_EQ(campoEspelho(linhas[1], 2), QStringLiteral("5"));
    tela->cancelarTela(1, false, false);
}

INSTANCIAR_EM_CADA_BANCO(EspelhoVendaEmBanco);

// The sale's mark written before the counter is not written again at the
// commit when nothing changed; another number, a file removed since, or a
// file another writer put under the name is written again. The file always
// holds the last mark asked for.
TEST_F(EspelhoVendaArquivos, MarcaNoDiscoSoReescreveOQueMudou) {
    const QString caminho = arquivo(nomeEspelhoGravado());
    TMarcaVendaGravada m;
    m.numero = QStringLiteral("001001");
    m.cdPessoa = 5;
    m.status = QStringLiteral("F");
    m.data = QDate(2026, 12, 15);
    m.valor = Currency::deDouble(12.5);
    m.caixa = 3;
    m.operacao = db::novaOperacao(QStringLiteral("VENDA"), 3);
    m.totalNF = Currency::deDouble(12.5);
    m.operador = 7;
    const auto noArquivo = [&] {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const auto linha = [](const TMarcaVendaGravada& marca) -> QString {
        return linhaMarcaVendaGravada(marca) + QStringLiteral("\r\n");
    };
    TMarcaNoDisco disco;
    EXPECT_TRUE(disco.gravar(caminho, m));
    EXPECT_FALSE(disco.gravar(caminho, m));
    EXPECT_EQ(noArquivo(), linha(m));

    m.numero = QStringLiteral("001002");
    EXPECT_TRUE(disco.gravar(caminho, m));
    EXPECT_EQ(noArquivo(), linha(m));

    ASSERT_TRUE(apagarMarcaVendaGravada(caminho));
    EXPECT_TRUE(disco.gravar(caminho, m));
    EXPECT_EQ(noArquivo(), linha(m));

    TMarcaVendaGravada outra = m;
    outra.numero = QStringLiteral("009999");
    guardarMarcaVendaGravada(caminho, outra);
    EXPECT_TRUE(disco.gravar(caminho, m));
    EXPECT_EQ(noArquivo(), linha(m));
    EXPECT_FALSE(disco.gravar(caminho, m));
}

} // namespace arquivo_EspelhoVendaTest
