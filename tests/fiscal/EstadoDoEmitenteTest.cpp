// The issuer's state and the state table's rows as another program may write
// them ('sp', 'Sp', with blanks): a sale inside the state stays inside it, on
// the NF-e and on the NFC-e, and the rates are found.

#include "tests/sale/CenarioItem.h"

#include "core/Configuracoes.h"
#include "core/NEGLoja.h"
#include "customers/Destinatario.h"
#include "fiscal/DestinatarioNFe.h"
#include "fiscal/item/CfopItem.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EstadoDoEmitenteTest {

namespace {

class EstadoDoEmitente : public TesteDeItem {
protected:
    // Writes the issuer's state as given; false when the engine refuses the
    // text (PostgreSQL takes at most two letters in the column).
    bool escreverEstado(const QString& escrito) {
        try {
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("UPDATE Configuracao SET dsUf = :uf WHERE cdConfiguracao = 1"));
            q.param(QStringLiteral("uf"), escrito);
            q.execSQL();
        } catch (const std::exception&) {
            return false;
        }
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("Select dsUf From Configuracao WHERE cdConfiguracao = 1"));
        q.open();
        return q.campo(QStringLiteral("dsUf")).asString() == escrito;
    }
    QString estadoLido() {
        TConfiguracoesPrincipal p;
        TTurno t;
        lerConfiguracao(modulo().conexao(), p, t);
        return p.vEstado;
    }
    QString cfop(const TLinhaProduto& p, const QString& cst) {
        c().produtoAtual = p;
        c().ctx->produto = &c().produtoAtual;
        QString saida;
        TCfopItem(*c().ctx).definirCfopItem(cst, saida);
        return saida;
    }
    DestinatarioMontado montar(bool nfc, const QString& vEstado) {
        ContextoDestinatario ctx;
        ctx.nfc = nfc;
        ctx.vEstado = vEstado;
        ctx.ufNFe = QStringLiteral("SP");   // the recipient form shows the customer's state
        return montarDestinatario(modulo().conexao(), ctx, 2, QStringLiteral("52998224725"), QStringLiteral("MARIA"),
                                  QStringLiteral("1"), QString());
    }
};

// The product of the retained-ST case: cost 50,00 with 10 % IPI, bought at
// 7 %, sold under CST 060 with a 30 % retention margin; at the issuer's 18 %
// the retained ICMS is 9,02.
TLinhaProduto produtoComStRetido() {
    TLinhaProduto p = produtoDeTeste(1);
    p.cstICMS = QStringLiteral("060");
    p.MVASTRET = 30;
    p.precoCompra = Currency::deDouble(50);
    p.nrIPI = 10;
    p.IcmsDeCompra = Currency::deDouble(7);
    return p;
}

TEST_P(EstadoDoEmitente, EscritoPorOutroProgramaNaNFeENaNFCe) {
    const char* escritos[] = {"SP", "sp", "Sp", "SP ", " sp", " Sp "};
    int provados = 0;
    for (const char* e : escritos) {
        const QString escrito = QString::fromLatin1(e);
        SCOPED_TRACE("dsUf = '" + std::string(e) + "'");
        if (!escreverEstado(escrito)) continue;   // the engine keeps two letters at most
        ++provados;
        const QString lido = estadoLido();
        EXPECT_EQ(lido, QStringLiteral("SP"));

        // NF-e to a company in SP: inside the state.
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        ui::RoteiroAtivo roteiro;
        c().config.vEstado = lido;
        c().nfe();
        c().destinatario(QStringLiteral("SP"));
        TLinhaProduto p = produtoDeTeste(1);
        const QString cfopNFe = cfop(p, QStringLiteral("000"));
        EXPECT_EQ(cfopNFe, QStringLiteral("5102"));
        QString motivo;
        ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("100,00"), cfopNFe, &motivo))
            << motivo.toStdString();
        EXPECT_DOUBLE_EQ(c().ultimo()._pAliquota_ICMS, 18);
        EXPECT_EQ(c().ultimo()._vICMS, Currency::deDouble(18));
        EXPECT_EQ(c().ultimo()._vICMSUFDest, Currency());
        // The NF-e recipient the sale screen builds for the form's SP.
        const DestinatarioMontado nfe = montar(false, lido);
        ASSERT_TRUE(nfe.dest);
        EXPECT_EQ(nfe.dest->_UF, QStringLiteral("SP"));
        EXPECT_EQ(nfe.dest->_idDest, 1);

        // NFC-e: the recipient takes the issuer's state, and the retained ST
        // is figured at the issuer's internal rate.
        const DestinatarioMontado nfce = montar(true, lido);
        ASSERT_TRUE(nfce.dest);
        EXPECT_EQ(nfce.dest->_UF, QStringLiteral("SP"));
        EXPECT_EQ(nfce.dest->_idDest, 1);
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        c().config.vEstado = lido;
        ASSERT_TRUE(c().construir(produtoComStRetido(), QStringLiteral("1"), QStringLiteral("80,00"),
                                  QStringLiteral("5405"), &motivo))
            << motivo.toStdString();
        EXPECT_EQ(c().ultimo()._vBC_STRet, Currency::deDouble(71.50));
        EXPECT_EQ(c().ultimo()._vICMS_STRet, Currency::deDouble(9.02));
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
    EXPECT_GE(provados, 3);   // the two-letter writings, on every engine
}

// The state table's rows written in small letters by another program: the
// rates of SP (the issuer's), RJ and BA are found for the state in capitals,
// in the item's tables and in the single look-ups alike.
TEST_P(EstadoDoEmitente, TabelaDeEstadosEscritaPorOutroPrograma) {
    executar(QStringLiteral("UPDATE Estado SET dsUF = 'sp' WHERE dsUF = 'SP'"));
    executar(QStringLiteral("UPDATE Estado SET dsUF = 'rj' WHERE dsUF = 'RJ'"));
    executar(QStringLiteral("UPDATE Estado SET dsUF = 'ba' WHERE dsUF = 'BA'"));
    {
        TTabelasFiscais t(modulo().conexao());
        EXPECT_DOUBLE_EQ(t.aliquotaIcmsEstado(QStringLiteral("SP")), 18);
        EXPECT_DOUBLE_EQ(t.aliquotaFCP(QStringLiteral("RJ")), 2);
        EXPECT_DOUBLE_EQ(t.aliquotaIcmsEstado(QStringLiteral("BA")), 20.5);
    }
    EXPECT_DOUBLE_EQ(retornarAliquotaInternaUF(QStringLiteral("SP")), 18);
    EXPECT_DOUBLE_EQ(retornarAliquotaFCP(QStringLiteral("RJ")), 2);

    // NFC-e: the retained ST at the issuer's 18 %.
    ui::RoteiroAtivo roteiro;
    QString motivo;
    cenario = std::make_unique<CenarioItem>(modulo().conexao());
    ASSERT_TRUE(c().construir(produtoComStRetido(), QStringLiteral("1"), QStringLiteral("80,00"),
                              QStringLiteral("5405"), &motivo))
        << motivo.toStdString();
    EXPECT_EQ(c().ultimo()._vICMS_STRet, Currency::deDouble(9.02));

    // NF-e to a final consumer in BA: the DIFAL at BA's 20,5 %.
    cenario = std::make_unique<CenarioItem>(modulo().conexao());
    c().nfe();
    c().consumidorFinalInterestadual(QStringLiteral("BA"));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("100,00"),
                              QStringLiteral("6108"), &motivo))
        << motivo.toStdString();
    EXPECT_DOUBLE_EQ(c().ultimo()._pICMSInter, 7);
    EXPECT_DOUBLE_EQ(c().ultimo()._pICMSUFDest, 20.5);
    EXPECT_EQ(c().ultimo()._vICMSUFDest, Currency::deDouble(13.50));
    EXPECT_TRUE(roteiro.mostradas().empty());

    // The states the NF-e form offers (the vehicle's plate) are the
    // table's in capitals, each once.
    const QStringList ufs = listarUFsCadastradas(modulo().conexao());
    EXPECT_TRUE(ufs.contains(QStringLiteral("SP")));
    EXPECT_TRUE(ufs.contains(QStringLiteral("BA")));
    EXPECT_FALSE(ufs.contains(QStringLiteral("sp")));
    EXPECT_EQ(ufs.count(QStringLiteral("SP")), 1);
}

// The CFOP check reads the issuer's state by the same rule as the shift:
// the row of code 1, in capitals and trimmed. Another row (a second
// company's settings, here RJ) is not the issuer.
TEST_P(EstadoDoEmitente, ValidacaoDoCfopLeOEstadoPelaMesmaRegra) {
    executar(QStringLiteral("INSERT INTO Configuracao (cdConfiguracao, dsUf) VALUES (2, 'RJ')"));
    const char* escritos[] = {"SP", "sp", "SP ", " sp"};
    for (const char* e : escritos) {
        SCOPED_TRACE("dsUf = '" + std::string(e) + "'");
        if (!escreverEstado(QString::fromLatin1(e))) continue;   // the engine keeps two letters at most
        ui::RoteiroAtivo roteiro;
        QString mensagem;
        EXPECT_EQ(retornarUFConfiguracao(modulo().conexao()), QStringLiteral("SP"));
        EXPECT_TRUE(validarCFOP(QStringLiteral("5102"), false, QStringLiteral("SP"), mensagem, modulo().conexao(),
                                false))
            << mensagem.toStdString();
        EXPECT_FALSE(validarCFOP(QStringLiteral("6102"), false, QStringLiteral("SP"), mensagem, modulo().conexao(),
                                 false));
        EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar este CFOP em operações estaduais."));
        EXPECT_TRUE(validarCFOP(QStringLiteral("6102"), false, QStringLiteral("RJ"), mensagem, modulo().conexao(),
                                false))
            << mensagem.toStdString();
    }
}

// The shop's address read for the documents takes the state by the same
// rule as the shift and the CFOP check: 'al', 'AL ' or ' Al' written by
// another program is AL everywhere, so the three readers never disagree.
TEST_P(EstadoDoEmitente, EnderecoDaLojaLeOEstadoPelaMesmaRegra) {
    const char* escritos[] = {"AL", "al", "Al", "AL ", " al", " Al "};
    int provados = 0;
    for (const char* e : escritos) {
        SCOPED_TRACE("dsUf = '" + std::string(e) + "'");
        if (!escreverEstado(QString::fromLatin1(e))) continue;   // the engine keeps two letters at most
        ++provados;
        EXPECT_EQ(estadoLido(), QStringLiteral("AL"));
        EXPECT_EQ(retornarUFConfiguracao(modulo().conexao()), QStringLiteral("AL"));
        const auto endereco = TNEGLoja::getConfiguracaoEndereco();
        ASSERT_TRUE(endereco);
        EXPECT_EQ(endereco->dsUF(), QStringLiteral("AL"));
    }
    EXPECT_GE(provados, 3);   // the two-letter writings, on every engine
}

// A carrier whose address another program wrote with the state 'sp': the
// note's carrier is in SP.
TEST_P(EstadoDoEmitente, TransportadoraComEstadoDeOutroPrograma) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(23, 'TRANSPORTES RAPIDOS', 'J', 'P', 'S')"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) values "
                            "(23, '45678901000175', 'TRANSPORTES RAPIDOS', '110550662072')"));
    executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (23, '00012345')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, "
                            "dsUF, dsCEP) values (23, 'ALAMEDA SANTOS', '20', 'JARDINS', 'SAO PAULO', '3550308', "
                            "'sp', '01418000')"));
    const std::optional<DadosTransportadora> t = lerTransportadora(modulo().conexao(), 23);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->uf, QStringLiteral("SP"));
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(EstadoDoEmitente);

} // namespace arquivo_EstadoDoEmitenteTest
