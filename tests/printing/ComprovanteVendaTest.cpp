#include <gtest/gtest.h>

#include <functional>

#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "payment/ClassesPagamento.h"
#include "printing/ComprovanteVenda.h"
#include "devices/NEGPdvNFe.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteVendaTest {

// The 40-column order receipt of a stored sale: its lines (items, totals,
// tenders, instalments, notes, long addresses) and the print per model.

namespace {

const QString S39(39, QLatin1Char('-'));

class ComprovanteVenda : public ::testing::Test, public ComprovanteBase {
protected:
    ComprovanteVenda() {
        adicionarItem(QStringLiteral("123"), QStringLiteral("Arroz Tipo 1 Pacote de Cinco Quilos Branco"), 2, 21, 21);
        totais->_vTotalProdutos = Currency::deDouble(42);
        totais->_vDesconto = Currency();
        totais->_vTotalNF = Currency::deDouble(42);
        dest._xNome = QStringLiteral("MARIA SOUZA");
        dest._xLgr = QStringLiteral("RUA DO SOL");
        dest._nro = QStringLiteral("10");
        dest._xBairro = QStringLiteral("CENTRO");
        dest._xMun = QStringLiteral("RECIFE");
        dest._UF = QStringLiteral("PE");
        pagamento.dinheiro->valor = Currency::deDouble(42);
        pagamento.dinheiro->recebido = Currency::deDouble(50);
        venda.itens = &itens;
        venda.totais = totais.get();
        venda.dest = &dest;
        venda.pagamento = &pagamento;
        venda.numeroDaNota = QStringLiteral("000400");
        venda.nomeVendedor = QStringLiteral("CARLOS");
        venda.nomeOperador = QStringLiteral("JOANA");
    }

    void adicionarItem(const QString& codigo, const QString& descricao, double qtd, double precoReal, double preco) {
        auto item = TItemNF::Novo();
        item->_codigo = codigo;
        item->_descricao = descricao;
        item->_quantidade = qtd;
        item->_PrecoReal = Currency::deDouble(precoReal);
        item->_precoUnitario = Currency::deDouble(preco);
        item->_precoTotal = Currency::deExtended(static_cast<long double>(qtd) * preco);
        itens.Add(std::move(item));
    }

    TLista<TItemNF> itens;
    std::unique_ptr<TImpostosNF> totais = TImpostosNF::Novo();
    TDestinatario2G dest;
    TPagamentoComposto pagamento{nullptr};
    TVendaComprovante venda;
    TComprovanteVenda comprovante{imp};
};

}  // namespace

TEST_F(ComprovanteVenda, LinhasDoPedido) {
    const QStringList l = comprovante.montarLinhas(venda);
    QStringList esperado{
        QStringLiteral("                  PEDIDO               "),
        QStringLiteral("MERCADO KELV"),
        QStringLiteral("Rua da Aurora, 120, Boa Vista - Recife, "),
        QStringLiteral("PE - 8134561234"),
        S39,
        QStringLiteral("Cliente : MARIA SOUZA"),
        QStringLiteral("Endereco: RUA DO SOL, 10"),
        QStringLiteral("Bairro : CENTRO"),
        QStringLiteral("Cid-Est: RECIFE - PE"),
        QStringLiteral("OBS: "),
        S39,
        QStringLiteral("Funcion.: CARLOS"),
        QStringLiteral("Operador: JOANA"),
        S39,
        QStringLiteral("Pedido N.: 000400   09/03/2024 14:05:06"),
        S39,
        QStringLiteral("Codigo Descricao    "),
        QStringLiteral("Qtd     Preco    Preco Desc      Total"),
        S39,
        // A code of 3 characters takes two blanks before the description's blank.
        QStringLiteral("123   Arroz Tipo 1 Pacote de Cinco Qu   "),
        QStringLiteral("2,00   21,00    21,00        42,00    "),
        QString(40, QLatin1Char('-')),
        QStringLiteral("SUB TOTAL R$   42,00"),
        QStringLiteral("DESCONTO  R$   0,00"),
        QStringLiteral("DESCONTO  %    0,00"),
        QStringLiteral("TOTAL     R$   42,00"),
        QStringLiteral(" "),
        QStringLiteral("Assinatura:_____________________________"),
        QStringLiteral("Cliente : MARIA SOUZA"),
        QStringLiteral("Forma de Pagamento: "),
        QStringLiteral("Dinheiro  R$   50,00"),   // cash received
        QStringLiteral("Troco     R$   8,00"),
        QString(),                                // no promotional message
        QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA"),
        QStringLiteral(" "),
    };
    for (int i = 0; i < 7; ++i) esperado << QStringLiteral(" ");
    EXPECT_EQ(l, esperado);
}

// Prices and the line's net on a tie of the half cent (1,005, whose double
// lies below the half): rounded on the exact decimal, as the screen's line
// and the total are (1,01), never through the double (1,00).
TEST_F(ComprovanteVenda, LinhaDoItemArredondadaNoDecimal) {
    TItemNF item;
    item._codigo = QStringLiteral("1");
    item._descricao = QStringLiteral("BALA");
    item._quantidade = 1;
    item._PrecoReal = Currency::deDouble(1.005);
    item._precoUnitario = Currency::deDouble(2.675);
    item._precoTotal = *Currency::deTexto(u"0,285");
    const QStringList l = comprovante.linhasDoItem(item, QString());
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1], QStringLiteral("1,00   1,01     2,68         0,29     "));
}

// The quantity of the item's line on a tie, both signs: rounded on the
// decimal as written (1,005 kg printed 1,00; 2,675 printed 2,67).
TEST_F(ComprovanteVenda, QuantidadeNoEmpateArredondadaNoDecimal) {
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas != 2) continue;
        TItemNF item;
        item._codigo = QStringLiteral("1");
        item._descricao = QStringLiteral("QUEIJO");
        item._quantidade = empates::numero(c.valor);
        item._PrecoReal = Currency::deDouble(1);
        item._precoUnitario = Currency::deDouble(1);
        const QStringList l = comprovante.linhasDoItem(item, QString());
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[1].section(QLatin1Char(' '), 0, 0), QString::fromLatin1(c.esperado)) << c.valor;
    }
}

// A pre-sale's delivery fee is kept at four places; the note takes it at the
// cent as its freight, and a fee not above zero as none. The receipt's
// «ENTREGA» line follows that: a fee under half a cent (0,0040) is no
// delivery, not «ENTREGA R$ 0,00»; half a cent is 0,01.
TEST_F(ComprovanteVenda, EntregaDaPrevendaComoANotaATomou) {
    const struct {
        const char* taxa;
        const char* frete;   // the note's freight from that fee
        const char* linha;   // nullptr: no delivery line
    } casos[] = {{"5.0000", "5.00", "ENTREGA   R$   5,00"}, {"0.0050", "0.01", "ENTREGA   R$   0,01"},
                 {"2.6750", "2.68", "ENTREGA   R$   2,68"}, {"0.0040", "0.00", nullptr},
                 {"0.0049", "0.00", nullptr},               {"-0.0050", "0.00", nullptr},
                 {"-5.0000", "0.00", nullptr},              {"0", "0.00", nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.taxa);
        TLista<TPrevenda> prevendas;
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("000321");
        p->_txEntrega = *Currency::deTexto(QString::fromLatin1(c.taxa));
        prevendas.Add(std::move(p));
        venda.prevendas = &prevendas;
        totais->_vFrete = *Currency::deTexto(QString::fromLatin1(c.frete));
        const QStringList l = comprovante.montarLinhas(venda);
        const qsizetype sub = l.indexOf(QStringLiteral("SUB TOTAL R$   42,00"));
        ASSERT_GE(sub, 0);
        const QString seguinte = c.linha ? QString::fromLatin1(c.linha) : QStringLiteral("DESCONTO  R$   0,00");
        EXPECT_EQ(l.value(sub + 1).toStdString(), seguinte.toStdString());
        EXPECT_EQ(l.filter(QStringLiteral("ENTREGA")).size(), c.linha ? 1 : 0) << l.join(QLatin1Char('\n')).toStdString();
        venda.prevendas = nullptr;
    }
}

TEST_F(ComprovanteVenda, CartoesParcelasNotasESenha) {
    pagamento.dinheiro->valor = Currency();
    pagamento.dinheiro->recebido = Currency();
    pagamento.cartao->valor = Currency::deDouble(30);
    auto debito = std::make_unique<TCartao>();
    debito->valor = Currency::deDouble(10);
    debito->tipoTransacao = QStringLiteral("20");
    auto credito = std::make_unique<TCartao>();
    credito->valor = Currency::deDouble(20);
    credito->tipoTransacao = QStringLiteral("10");
    pagamento.cartao->cartoes.Add(std::move(debito));
    pagamento.cartao->cartoes.Add(std::move(credito));
    pagamento.crediario->valor = Currency::deDouble(70);
    for (int i = 1; i <= 7; ++i) {
        auto p = std::make_unique<TParcela>();
        p->valor = Currency::deDouble(10);
        p->dataVencimento = QDate(2024, 3 + i, 9);
        pagamento.crediario->parcelas.Add(std::move(p));
    }
    dest._observacao = QString(45, QLatin1Char('o'));
    venda.sequenciaPainel = QStringLiteral("42");
    venda.mensagemFidelidade = QStringLiteral("Voce tem 10 pontos");
    principal.vMensagemPromocional = QStringLiteral("Volte sempre");
    const QStringList l = comprovante.montarLinhas(venda);
    const int i = static_cast<int>(l.indexOf(QStringLiteral("Forma de Pagamento: ")));
    ASSERT_GE(i, 0);
    QStringList esperado{QStringLiteral("Cartao Debito R$  10,00"), QStringLiteral("Cartao Credito R$ 20,00"),
                         QStringLiteral("A prazo   R$   70,00")};
    for (int n = 1; n <= 7; ++n)   // all seven instalments
        esperado << QStringLiteral("  Parcela %1: R$ 10,00 Venc: 09/%2/2024").arg(n).arg(3 + n, 2, 10, QLatin1Char('0'));
    esperado << QStringLiteral("Volte sempre") << QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA")
             << QString(40, QLatin1Char('o')) << QString(5, QLatin1Char('o')) << QStringLiteral(" ")
             << QStringLiteral("Voce tem 10 pontos") << QStringLiteral(" ")
             << QStringLiteral("SENHA: 42 Aguarde seu numero no PAINEL");
    EXPECT_EQ(l.mid(i + 1, esperado.size()), esperado);
}

TEST_F(ComprovanteVenda, EnderecoDaEmpresaEmPedacosDe40) {
    // 38 + 2 + 3 + 2 + 9 + 3 + 7 + 1 + 2 + 3 + 30 = 100 characters.
    principal.enderecoEmitente = QString(45, QLatin1Char('E'));
    principal.foneEmitente = QString(30, QLatin1Char('9'));
    QStringList l = comprovante.montarLinhas(venda);
    EXPECT_EQ(l[2].size(), 40);
    EXPECT_EQ(l[3].size(), 40);
    EXPECT_EQ(l[4], QString(20, QLatin1Char('9')));
    EXPECT_EQ(l[5], S39);
    // 50 characters: two lines of 40 and 10.
    principal.foneEmitente = QString(1, QLatin1Char('9'));
    principal.enderecoEmitente = QStringLiteral("R");
    principal.numeroLogradouroEmitente = QString(19, QLatin1Char('1'));
    l = comprovante.montarLinhas(venda);
    EXPECT_EQ(l[2].size() + l[3].size(), 50);
    EXPECT_EQ(l[3].size(), 10);
    EXPECT_EQ(l[4], S39);
}

// A long composed address (148 characters: a long district and city) keeps
// the shop's phone at its end: every slice of 40 is printed, not the first
// three only.
TEST_F(ComprovanteVenda, EnderecoLongoNaoPerdeOTelefone) {
    principal.enderecoEmitente = QStringLiteral("Avenida Governador Luiz Cavalcante de Albuquerque");
    principal.numeroLogradouroEmitente = QStringLiteral("1234");
    principal.bairroEmitente = QStringLiteral("Conjunto Habitacional Presidente Castelo Branco");
    principal.cidadeEmitente = QStringLiteral("Vila Bela da Santissima Trindade");
    principal.vEstado = QStringLiteral("MT");
    principal.foneEmitente = QStringLiteral("(65) 3259-1234");
    const QStringList l = comprovante.montarLinhas(venda);
    EXPECT_EQ(l.mid(2, 5), (QStringList{QStringLiteral("Avenida Governador Luiz Cavalcante de , "),
                                        QStringLiteral("1234, Conjunto Habitacional Presidente C"),
                                        QStringLiteral("astelo Branco - Vila Bela da Santissima "),
                                        QStringLiteral("Trindade MT - (65) 3259-1234"), S39}));
}

TEST_F(ComprovanteVenda, VariantesDaDescricao) {
    TItemNF item;
    item._codigo = QStringLiteral("98765");
    item._descricao = QString(50, QLatin1Char('d')) + QString(10, QLatin1Char('x'));
    // Sixty characters for the listed issuer, on two lines.
    comprovante.variantes.descricao60Colunas = true;
    QStringList l = comprovante.linhasDoItem(item, QString());
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], QStringLiteral("98765 ") + QString(33, QLatin1Char('d')));
    EXPECT_EQ(l[1], QString(17, QLatin1Char('d')) + QString(10, QLatin1Char('x')));
    // The pre-sale's service text.
    comprovante.variantes = TVariantesComprovanteVenda();
    comprovante.variantes.descricaoDoServico = true;
    l = comprovante.linhasDoItem(item, QString(40, QLatin1Char('s')));
    EXPECT_EQ(l[0], QStringLiteral("98765 ") + QString(32, QLatin1Char('s')) + QStringLiteral("  "));
    // Profiles and issuers.
    PerfilInstalacao perfil = calcularPerfilInstalacao(QStringLiteral("qupa"), QString(), ConfiguracaoPerfil{});
    perfil.comprovanteBibliotecaEpson = true;
    const TVariantesComprovanteVenda v = variantesDoComprovanteVenda(perfil);
    EXPECT_TRUE(v.descricaoDoServico);
    EXPECT_TRUE(v.bibliotecaEpson);
    EXPECT_FALSE(v.bibliotecaBematech);
    EXPECT_TRUE(variantesDoComprovanteVenda(calcularPerfilInstalacao(QStringLiteral("BLARNUVEKS"), QString(),
                                                                     ConfiguracaoPerfil{}))
                    .semComprovante40Colunas);
}

TEST_F(ComprovanteVenda, ModeloVazioNoTextoComCorte) {
    ui::RoteiroAtivo roteiro;
    QStringList linhas;
    ASSERT_TRUE(comprovante.imprimir(venda, &linhas));
    linhas << CORTE_TEXTO;
    EXPECT_EQ(lerTexto(), ansi(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(comandos, QStringList{comandoEsperado()});
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(ComprovanteVenda, ElginPelaRedeComOCabecalhoNoLugarDoTitulo) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    QStringList linhas;
    ASSERT_TRUE(comprovante.imprimir(venda, &linhas));
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_EQ(linhas[4], QStringLiteral("</linha_simples>"));
    EXPECT_EQ(linhas.last(), QStringLiteral(" "));   // no feed lines
    QString texto = cabecalhoElginTeste() + QStringLiteral("\n<n><ce>P E D I D O</n></ce>\n");
    for (int i = 4; i < linhas.size(); ++i) texto += linhas[i] + QLatin1Char('\n');
    texto += QStringLiteral("\n\n\n\n</corte_parcial></zera>");
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({texto})));
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
}

// "ELGINVOX" without the drawer flag: the shift start sets the component up
// with the Vox command set and the receipt takes the component's road, so the
// printer gets the order receipt in Vox bytes (Texto.txt is not touched).
TEST_F(ComprovanteVenda, ElginVoxSemGavetaImprimePeloComponente) {
    principal.modeloImpressora = QStringLiteral("ELGINVOX");
    principal.vGaveta = QStringLiteral("N");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    TNEGPdvNFe::prepararImpressoraNoLogin(principal, turno, impressora, false);
    ASSERT_EQ(principal.modeloImpressora, QStringLiteral("ELGINI9"));
    ASSERT_EQ(impressora.Modelo(), ppEscVox);

    QStringList linhas;
    ASSERT_TRUE(comprovante.imprimir(venda, &linhas));
    EXPECT_FALSE(impressora.Ativo());
    QString texto = cabecalhoElginTeste() + QStringLiteral("\n<n><ce>P E D I D O</n></ce>\n");
    for (int i = 4; i < linhas.size(); ++i) texto += linhas[i] + QLatin1Char('\n');
    texto += QStringLiteral("\n\n\n\n</corte_parcial></zera>");
    const QByteArray recebido = tcp.recebido();
    EXPECT_EQ(X(recebido), X(bytesDoComponente({texto}, ppEscVox)));
    EXPECT_NE(X(recebido), X(bytesDoComponente({texto}, ppEscPosEpson))) << "the Vox set, not the Epson one";
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
    EXPECT_TRUE(comandos.isEmpty());
}

TEST_F(ComprovanteVenda, EpsonDoEmissorPelaBiblioteca) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    comprovante.variantes.bibliotecaEpson = true;
    VendorComprovante vendor;
    QStringList linhas;
    ASSERT_TRUE(comprovante.imprimir(venda, &linhas));
    EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")),
              QStringList{QStringLiteral("ImprimeTextoTag(") + linhas.join(QLatin1Char('\n')) +
                          QStringLiteral("\n<gui></gui>)")});
    EXPECT_EQ(vendor.chamadas().last(), QStringLiteral("Epson.FechaPorta()"));
}

TEST_F(ComprovanteVenda, PerguntaETextoDecidem) {
    // "N" (or anything but "S" and empty) prints nothing.
    principal.vPergKELV100 = QStringLiteral("N");
    EXPECT_FALSE(comprovante.imprimir(venda));
    // "S" asks; No prints nothing.
    principal.vPergKELV100 = QStringLiteral(" S ");
    {
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QStringLiteral("Deseja imprimir o comprovante"), ui::Resposta::Nao}});
        EXPECT_FALSE(comprovante.imprimir(venda));
        EXPECT_EQ(roteiro.mostradas().size(), 1u);
    }
    // Without Texto.txt, no receipt, even on the component.
    principal.vPergKELV100.clear();
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
    EXPECT_FALSE(comprovante.imprimir(venda));
    EXPECT_TRUE(comandos.isEmpty());
}

TEST_F(ComprovanteVenda, FalhaDeImpressaoEngolidaComPortaFechada) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    quint16 livre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        livre = s.serverPort();
    }
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(livre);
    ui::RoteiroAtivo roteiro;
    EXPECT_TRUE(comprovante.imprimir(venda));
    EXPECT_FALSE(impressora.Ativo());
}

// Texts of the sale (a customer's name, an item's description, the notes)
// that hold the component's tag words are printed as written: a name typed
// "</corte_total>" never cuts the paper, "</abre_gaveta>" never opens the
// drawer, "<e>" never widens the rest. The printer gets exactly the bytes of
// the same receipt with a plain text in its place, the text's own letters
// instead of the plain one's.
TEST_F(ComprovanteVenda, TextosComPalavrasDeTagSaemComoEscritos) {
    struct Caso {
        const char* onde;
        std::function<void(const QString&)> por;
        QString texto;
    };
    const QList<Caso> casos{
        {"nome do cliente", [this](const QString& t) { dest._xNome = t; },
         QStringLiteral("</corte_total>ANA")},
        {"nome do cliente", [this](const QString& t) { dest._xNome = t; },
         QStringLiteral("<e>ANA</e> <n>")},
        {"descricao do item", [this](const QString& t) { itens[0]->_descricao = t; },
         QStringLiteral("CABO </abre_gaveta> 2M")},
        {"descricao do item", [this](const QString& t) { itens[0]->_descricao = t; },
         QStringLiteral("<qrcode>X</qrcode> <c>")},
        {"observacao do cliente", [this](const QString& t) { venda.observacaoCliente = t; },
         QStringLiteral("entregar </zera></corte_parcial> cedo")},
        {"observacao do destinatario", [this](const QString& t) { dest._observacao = t; },
         QStringLiteral("<ignorar_tags>azul</ignorar_tags> <")},
    };
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    for (const Caso& caso : casos) {
        const QString liso(caso.texto.size(), QLatin1Char('Z'));
        caso.por(liso);
        QByteArray esperado;
        {
            ImpressoraTcp tcp;
            naImpressoraTcp(tcp);
            ASSERT_TRUE(comprovante.imprimir(venda)) << caso.onde;
            esperado = tcp.recebido();
        }
        ASSERT_TRUE(esperado.contains(ansi(liso))) << caso.onde;
        esperado.replace(ansi(liso), ansi(caso.texto));

        caso.por(caso.texto);
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        ASSERT_TRUE(comprovante.imprimir(venda)) << caso.onde;
        EXPECT_EQ(X(tcp.recebido()), X(esperado)) << caso.onde << ": " << caso.texto.toStdString();
    }
    // The shop's configured message is the shop's own text, as the header:
    // its tags are the component's (bold here), not printed.
    principal.vMensagemPromocional = QStringLiteral("<n>VOLTE SEMPRE</n>");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    ASSERT_TRUE(comprovante.imprimir(venda));
    const QByteArray recebido = tcp.recebido();
    EXPECT_TRUE(recebido.contains("VOLTE SEMPRE"));
    EXPECT_FALSE(recebido.contains("<n>VOLTE") || recebido.contains("SEMPRE</n>")) << X(recebido);
}

// The same through the Epson library, in its own tags: a name "</gui>"
// never cuts, "<g></g>" never opens the drawer. The shop's configured
// message keeps its tags.
TEST_F(ComprovanteVenda, TextosComPalavrasDeTagNaBibliotecaEpsonSaemComoEscritos) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    comprovante.variantes.bibliotecaEpson = true;
    const auto impresso = [this](const QStringList& t) {
        dest._xNome = t[0];
        itens[0]->_descricao = t[1];
        venda.observacaoCliente = t[2];
        VendorComprovante vendor;
        EXPECT_TRUE(comprovante.imprimir(venda));
        return bytesNasBibliotecas(vendor.chamadas());
    };
    EXPECT_TRUE(saemComoEscritos(impresso, {QStringLiteral("</gui>ANA"), QStringLiteral("CABO <g></g> 2M"),
                                            QStringLiteral("<b>cedo</b> <ce>")}));
    principal.vMensagemPromocional = QStringLiteral("<b>VOLTE SEMPRE</b>");
    VendorComprovante vendor;
    ASSERT_TRUE(comprovante.imprimir(venda));
    EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).value(0).contains(QStringLiteral("\n<b>VOLTE SEMPRE</b>\n")));
}

// The money of a receipt on ties x,xx5 of both signs (the item's price and
// net, the subtotal, the discount, the TOTAL, each tender, the change), as
// the bytes reach a printer on a socket, for every command set the
// component speaks: each figure in the bytes as the line has it (halves
// away from zero on the decimal), no figure split, dropped or mapped.
TEST_F(ComprovanteVenda, EmpatesDoDinheiroNosBytesDeCadaModelo) {
    const auto R = [](const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); };
    itens.Clear();
    adicionarItem(QStringLiteral("7"), QStringLiteral("QUEIJO"), 1, 0, 0);
    itens[0]->_PrecoReal = R("2.675");
    itens[0]->_precoUnitario = R("-1.005");
    itens[0]->_precoTotal = R("-1.005");
    totais->_vTotalProdutos = R("40.005");
    totais->_vDesconto = R("-0.285");
    totais->_pDesconto = 0.145;
    totais->_vTotalNF = R("39.995");
    pagamento.dinheiro->valor = R("10.005");
    pagamento.dinheiro->recebido = R("20.0149");
    pagamento.cartao->valor = R("29.99");
    auto debito = std::make_unique<TCartao>();
    debito->valor = R("14.995");
    debito->tipoTransacao = QStringLiteral("20");
    auto credito = std::make_unique<TCartao>();
    credito->valor = R("-14.995");
    credito->tipoTransacao = QStringLiteral("10");
    pagamento.cartao->cartoes.Add(std::move(debito));
    pagamento.cartao->cartoes.Add(std::move(credito));
    const QStringList linhas = comprovante.montarLinhas(venda);
    for (const char* esperada : {"SUB TOTAL R$   40,01", "DESCONTO  R$   -0,29", "DESCONTO  %    0,15",
                                 "TOTAL     R$   40,00", "Dinheiro  R$   20,01", "Cartao Debito R$  15,00",
                                 "Cartao Credito R$ -15,00", "Troco     R$   10,01"})
        EXPECT_TRUE(linhas.contains(QString::fromLatin1(esperada))) << esperada << "\n"
                                                                   << linhas.join(QLatin1Char('\n')).toStdString();
    const qsizetype item = linhas.indexOf(QStringLiteral("7     QUEIJO                            ")) + 1;
    ASSERT_GT(item, 0) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas[item].simplified().toStdString(), "1,00 2,68 -1,01 -1,01");
    for (TPdvPosPrinterModelo modelo : {ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, ppEscDiebold, ppEscEpsonP2,
                                        ppCustomPos, ppEscPosStar, ppEscZJiang, ppEscGPrinter, ppEscDatecs}) {
        SCOPED_TRACE(static_cast<int>(modelo));
        {
            // The spooler's road (ELGINI9 takes the same): the component in the set configured.
            principal.modeloImpressora = QStringLiteral("SPOOLER");
            impressora.setModelo(modelo);
            ImpressoraTcp tcp;
            naImpressoraTcp(tcp);
            QStringList impressas;
            ASSERT_TRUE(comprovante.imprimir(venda, &impressas));
            const QByteArray bytes = tcp.recebido();
            // The first four lines give way to the shop's header on this road.
            for (qsizetype i = 4; i < impressas.size(); ++i) {
                const QString l = impressas[i].trimmed();
                if (l.contains(QLatin1Char(','))) {
                    EXPECT_TRUE(bytes.contains(toWindows1252(l))) << l.toStdString();
                }
            }
        }
    }
}

} // namespace arquivo_ComprovanteVendaTest
