// The NF-e tab's options, CFOP and typed totals on the real window: the
// defaults with the boxes' handlers, "Gerar Financeiro" under the
// supervisor's permission, "Retenção ISS", the ComprasNet menu entry, the
// CFOP edit and CST box, the change of every item's CFOP from the menu by
// keys (with the items' taxes and totals after it), the exits of the totals
// and weight edits, and the complement note on the F2 road.

#include <gtest/gtest.h>

#include "core/FrmVerificarPermissao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "sale/nfe/FrmDeclaracaoImportacao.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/dialogs/FrmObs.h"
#include "tests/sale/TelaAbaNFe.h"

#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AbaNFeOpcoesTest {

namespace {

// The NF-e tab in front with its recipient (tests/sale/TelaAbaNFe.h).
class OpcoesAbaNFe : public TelaAbaNFe {
protected:
    // A line of the product at the price, quantity 1.
    void item(const QString& produto, const QString& preco) {
        codigo(produto);
        digitarESair(tela->EdtPreco, preco);
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
};

// --- the defaults ----------------------------------------------------------------------------

struct CasoPadraoTela {
    const char* empresa;
    bool ipiMarcado;         // "Habilitar IPI"
    bool agregarHabilitado;  // its handler opens "Agregar IPI ao ICMS"
    bool duplicata;          // "Gerar Financeiro"
    bool concatenar;         // the menu entry "Concatenar texto serviço"
};

// "Importação" ticked before: its unticking among the defaults runs its
// handler (the price decimals come back), which leaves the IPI field of a
// ticked "Habilitar IPI" open.
TEST_P(OpcoesAbaNFe, PadraoAoEntrarNaAbaSemDestinatario) {
    const CasoPadraoTela casos[] = {
        {"DEMO", false, false, true, false},
        {"QUIRDONGE", true, true, true, false},
        {"QUORVEL", false, false, false, true},
    };
    for (const CasoPadraoTela& c : casos) {
        SCOPED_TRACE(c.empresa);
        TPrincipal& t = *tela;
        t.vEmpresa = QString::fromLatin1(c.empresa);
        t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
        const int casasPreco = t.vCasasPreco;
        // Every box away from its default first.
        for (QCheckBox* b : {t.CkbEditar, t.chkIssRetido, t.CkbEspecificacao, t.chkCalcularST}) b->setChecked(true);
        {
            // Ticking "Importação" opens the import declaration; closed as it comes.
            Vigia declaracao = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([](TfrmDeclaracaoImportacao& d) { d.reject(); });
            t.chkImportacao->setChecked(true);
        }
        t.chkBaixaEstoque->setChecked(false);
        t.ckbHabilitarCampoIPI->setChecked(!c.ipiMarcado);
        t.Concatenartextoservio1->setEnabled(false);
        roteiro.roteiro().mostradas.clear();
        // To the sale tab and back, without a recipient.
        t.dest.reset();
        t.pgcNFC->setCurrentWidget(t.tsNFC);
        t.pgcNFC->setCurrentWidget(t.tsNFE);
        QApplication::processEvents();
        EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();

        EXPECT_EQ(t.ckbHabilitarCampoIPI->isChecked(), c.ipiMarcado);
        EXPECT_EQ(t.ckbAgregarIpiIcms->testAttribute(Qt::WA_ForceDisabled), !c.agregarHabilitado);
        EXPECT_EQ(t.EdtIpi->testAttribute(Qt::WA_ForceDisabled), !c.ipiMarcado);
        EXPECT_EQ(t.CkbDuplicata->isChecked(), c.duplicata);
        EXPECT_EQ(t.Concatenartextoservio1->isEnabled(), c.concatenar);
        EXPECT_FALSE(t.CkbEditar->isChecked());
        EXPECT_FALSE(t.chkIssRetido->isChecked());
        EXPECT_FALSE(t.chkImportacao->isChecked());
        EXPECT_FALSE(t.CkbEspecificacao->isChecked());
        EXPECT_FALSE(t.chkCalcularST->isChecked());
        EXPECT_TRUE(t.chkBaixaEstoque->isChecked());
        // The import's 7 decimals and its fields are gone.
        EXPECT_EQ(t.vCasasPreco, casasPreco);
        EXPECT_TRUE(t.edtImpostoImp->testAttribute(Qt::WA_ForceDisabled));
        EXPECT_EQ(t.frmDeclaracaoImportacao, nullptr);
        // The IPI field can take the keys exactly when its box is ticked.
        EXPECT_EQ(t.EdtIpi->isEnabled(), c.ipiMarcado);
        // The price is typed: the shift allows it.
        EXPECT_FALSE(t.EdtPreco->testAttribute(Qt::WA_ForceDisabled));
        // The panel collapsed, its button offering to open it.
        EXPECT_EQ(t.pnlOpcao->height(), 45);
        EXPECT_EQ(t.btnExpandir->toolTip(), QStringLiteral("Expandir opções de nota fiscal"));
        EXPECT_TRUE(t.EdtCodigo->hasFocus());
    }
    // The button opens and closes the panel.
    tela->btnExpandir->click();
    EXPECT_EQ(tela->pnlOpcao->height(), 198);
    EXPECT_EQ(tela->btnExpandir->toolTip(), QStringLiteral("Ocultar opções de nota fiscal"));
    tela->btnExpandir->click();
    EXPECT_EQ(tela->pnlOpcao->height(), 45);
}

// The price decimals come back only from what a ticking of "Importação"
// saved: a handler run without a ticking (the saved value still the 0 of a
// screen whose settings were never read) or a second ticking change nothing.
TEST_P(OpcoesAbaNFe, CasasDoPrecoSoVoltamDoQueAImportacaoGuardou) {
    struct Caso {
        const char* nome;
        int marcacoes;       // tickings before the unticking (0: the handler alone)
        int casasDepois;     // vCasasPreco after the unticking
    } casos[] = {{"desmarcada sem marcar", 0, 3}, {"marcada uma vez", 1, 3}, {"handler de novo marcada", 2, 3}};
    TPrincipal& t = *tela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.vCasasPreco = 3;
        t.vCasasPreco_old = 0;
        Vigia declaracao = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([](TfrmDeclaracaoImportacao& d) { d.reject(); });
        if (c.marcacoes == 0) {
            t.chkImportacaoClick();
        } else {
            t.chkImportacao->setChecked(true);
            EXPECT_EQ(t.vCasasPreco, 7);
            // The handler once more while ticked (the box does not toggle).
            for (int i = 1; i < c.marcacoes; ++i) {
                Vigia outra = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([](TfrmDeclaracaoImportacao& d) { d.reject(); });
                t.chkImportacaoClick();
            }
            t.chkImportacao->setChecked(false);
        }
        EXPECT_FALSE(t.chkImportacao->isChecked());
        EXPECT_EQ(t.vCasasPreco, c.casasDepois);
        EXPECT_EQ(t.frmDeclaracaoImportacao, nullptr);
    }
}

// --- questions of other screens --------------------------------------------------------------

// What the recipient form shows decides: a sale note is a launch of kind 2,
// 4 or 6 with "Nota de Venda"; a service note a launch of kind 3, 5 or 6.
TEST_P(OpcoesAbaNFe, NotaDeVendaENotaDeServicoPeloFormularioDoDestinatario) {
    TPrincipal& t = *tela;
    // Without the form: the kept launch (kind 2, nature 0) is a sale note,
    // and no service note.
    EXPECT_TRUE(t.isNotaDeVenda());
    EXPECT_FALSE(t.aNotaIsServico());

    struct Caso {
        int tipo;
        int natureza;
        bool venda;
        bool servico;
    } casos[] = {{2, 0, true, false}, {4, 0, true, false}, {6, 0, true, true},  {6, 1, false, true},
                 {3, 0, false, true}, {5, 0, false, true}, {1, 0, false, false}, {2, 9, false, false}};
    // Shown, as the operator has it: the financial boxes it sets ask for no
    // release.
    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + "/" + std::to_string(c.natureza));
        FrmDestinatario->escolherTipoLancamento(c.tipo, false);
        FrmDestinatario->escolherNatureza(c.natureza);
        ASSERT_EQ(FrmDestinatario->tipoLancamento(), c.tipo);
        ASSERT_EQ(FrmDestinatario->natureza(), c.natureza);
        // A change of launch drops the recipient: the note's recipient again.
        destinatario(QStringLiteral("SP"));
        EXPECT_EQ(t.isNotaDeVenda(), c.venda);
        EXPECT_EQ(t.aNotaIsServico(), c.servico);
    }
    // No recipient: no sale note; the sale tab's document always is one and
    // never a service note.
    t.dest.reset();
    EXPECT_FALSE(t.isNotaDeVenda());
    t.isNFC = true;
    EXPECT_TRUE(t.isNotaDeVenda());
    EXPECT_FALSE(t.aNotaIsServico());
    t.isNFC = false;
    EXPECT_EQ(t.getTpEmis(), 1);
    EXPECT_TRUE(t.notaEletronicaFlexDocs());
}

// --- the code field on the installations that have their own habits --------------------------

// A service note on the installation that concatenates: the text given by
// "Concatenar texto serviço" ends the item's description and the price is
// the customer's open instalment of the month (its surcharge, discount and
// payments counted; an agreement's, a paid one and next month's passed over).
TEST_P(OpcoesAbaNFe, ServicoLevaOTextoEAParcelaAbertaDoMes) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();   // the installation's defaults open "Concatenar texto serviço"
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    const auto parcela = [&](const char* lancamento, const QDate& emissao, const QDate& vencimento,
                             const QVariant& convenio, const QVariant& pagamento, double valor) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, CDCONVENIO) "
                                "values (:n, 'F', 3, :e, :v, :c)"),
                 {{"n", lancamento}, {"e", emissao}, {"v", valor}, {"c", convenio}});
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento, dtPagamento) "
                                "values (:n, 3, 'F', '1/1', :v, 5, 10, 20, :d, :p)"),
                 {{"n", lancamento}, {"v", valor}, {"d", vencimento}, {"p", pagamento}});
    };
    const QVariant nulo(QMetaType::fromType<QDate>());
    parcela("8001", mes.addMonths(-3), mes.addMonths(1), nulo, nulo, 90);              // next month
    parcela("8002", mes.addMonths(-2), mes.addDays(9), QVariant(1), nulo, 80);          // agreement
    parcela("8003", mes.addMonths(-2), mes.addDays(4), nulo, QVariant(hoje), 70);       // paid
    parcela("8004", mes.addMonths(-1), mes.addDays(14), nulo, nulo, 150);               // this one
    parcela("8005", hoje, mes.addMonths(1).addDays(-1), nulo, nulo, 60);                // a newer launch

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Informação")});

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_TRUE(t.EdtDescricao->text().endsWith(QStringLiteral(" CONTRATO 12"))) << t.EdtDescricao->text().toStdString();
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("125,00"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    // Entering the code field opens the description for long texts.
    focar(t.EdtCodigo);
    EXPECT_TRUE(t.EdtDescricao->isEnabled());
    EXPECT_EQ(t.EdtDescricao->maxLength(), 200);
}

// The same price with launches another program marked: a cancelled sale
// ('S' or 's') whose instalments were left in place is no customer's debt
// and is passed over; one marked 'N' is a live sale like one left NULL.
TEST_P(OpcoesAbaNFe, ParcelaDoMesPassaPorLancamentoCancelado) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    const QVariant nulo(QMetaType::fromType<QString>());
    struct Lancamento {
        const char* numero;
        int mesesAntes;      // of its emission: the oldest is the one shown
        QVariant cancelado;
        double valor;        // the instalment's balance is valor + 5 - 10 - 20
    } lancamentos[] = {
        {"8101", 4, QVariant(QStringLiteral("S")), 300},
        {"8102", 3, QVariant(QStringLiteral("s")), 200},
        {"8103", 2, QVariant(QStringLiteral("N")), 140},   // this one: 115,00
        {"8104", 1, nulo, 90},
    };
    for (const Lancamento& l : lancamentos) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, dsCancelado) "
                                "values (:n, 'F', 3, :e, :v, :c)"),
                 {{"n", l.numero}, {"e", mes.addMonths(-l.mesesAntes)}, {"v", l.valor}, {"c", l.cancelado}});
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento) "
                                "values (:n, 3, 'F', '1/1', :v, 5, 10, 20, :d)"),
                 {{"n", l.numero}, {"v", l.valor}, {"d", mes.addDays(9)}});
    }

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("115,00"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// The customer's store credit (a launch of status "Y": what the shop owes
// the customer) is no instalment to charge, though its open rows fall due
// in the month: the price is the oldest debt's.
TEST_P(OpcoesAbaNFe, ParcelaDoMesNaoEOCreditoDoCliente) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    struct Lancamento {
        const char* numero;
        const char* status;
        int mesesAntes;   // of its emission: the oldest is the one shown
        double valor;     // the instalment's balance is valor + 5 - 10 - 20
    } lancamentos[] = {
        {"8201", "Y", 2, 50},    // a credit of 25,00
        {"8202", "F", 1, 140},   // this one: 115,00
    };
    for (const Lancamento& l : lancamentos) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) "
                                "values (:n, :s, 3, :e, :v)"),
                 {{"n", l.numero}, {"s", l.status}, {"e", mes.addMonths(-l.mesesAntes)}, {"v", l.valor}});
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento) "
                                "values (:n, 3, :s, '1/1', :v, 5, 10, 20, :d)"),
                 {{"n", l.numero}, {"s", l.status}, {"v", l.valor}, {"d", mes.addDays(9)}});
    }

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("115,00"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// Two open instalments of one launch falling due in the month (the 20th's
// row written before the 5th's, as another program may write them): the
// first is the one due first, on both engines, whatever the order of the
// rows.
TEST_P(OpcoesAbaNFe, ParcelaDoMesDeUmLancamentoEAQueVenceAntes) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) "
                            "values ('8301', 'F', 3, :e, 150)"),
             {{"e", mes.addMonths(-1)}});
    const struct {
        const char* documento;
        int dia;
        double valor;
    } parcelas[] = {{"2/2", 20, 90}, {"1/2", 5, 60}};
    for (const auto& p : parcelas)
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento) "
                                "values ('8301', 3, 'F', :doc, :v, 0, 0, 0, :d)"),
                 {{"doc", p.documento}, {"v", p.valor}, {"d", mes.addDays(p.dia - 1)}});

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("60,00"));
}

// Two open instalments of one launch due on the same day of the month
// (another program's rows, written in the text's order, the first one
// paid): the one of the lower number is shown, "8501-2/12" before
// "8501-10/12", as every list of the customer's instalments orders them.
TEST_P(OpcoesAbaNFe, ParcelaDoMesNoMesmoDiaEADeNumeroMenor) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) "
                            "values ('8501', 'F', 3, :e, 220)"),
             {{"e", mes.addMonths(-1)}});
    const QVariant nulo(QMetaType::fromType<QDate>());
    const struct {
        const char* documento;
        double valor;
        QVariant pagamento;
    } parcelas[] = {{"8501-1/12", 60, QVariant(mes)}, {"8501-10/12", 90, nulo}, {"8501-2/12", 70, nulo}};
    for (const auto& p : parcelas)
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento, dtPagamento) "
                                "values ('8501', 3, 'F', :doc, :v, 0, 0, 0, :d, :p)"),
                 {{"doc", p.documento}, {"v", p.valor}, {"d", mes.addDays(9)}, {"p", p.pagamento}});

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("70,00"));
}

// Instalments another program left with no payment date though they owe
// nothing more (paid in full; paid to within less than a cent, 0,004 left,
// which the settlement neither charges nor lists): neither is proposed; the
// price is the oldest instalment that still owes a cent.
TEST_P(OpcoesAbaNFe, ParcelaDoMesSoAQueAindaDeveUmCentavo) {
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("QUORVEL");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    t.defaltCheckBox();
    const QDate hoje = t.PegaDatabanco().date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    const struct {
        const char* numero;
        int mesesAntes;   // of its emission: the oldest owing one is shown
        const char* valor;
        const char* amortizado;
    } lancamentos[] = {
        {"8401", 4, "100.00", "100.00"},   // paid in full, no date
        {"8402", 3, "100.004", "100.00"},  // 0,004 left
        {"8403", 2, "60.00", "0"},         // this one
    };
    // The amounts written as literals, to the ten-thousandth another program
    // may leave.
    for (const auto& l : lancamentos) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) "
                                "values (:n, 'F', 3, :e, %1)").arg(QLatin1String(l.valor)),
                 {{"n", l.numero}, {"e", mes.addMonths(-l.mesesAntes)}});
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "vlAcrescimo, vlDesconto, vlAmortizado, dtVencimento) "
                                "values (:n, 3, 'F', '1/1', %1, 0, 0, %2, :d)")
                     .arg(QLatin1String(l.valor), QLatin1String(l.amortizado)),
                 {{"n", l.numero}, {"d", mes.addDays(9)}});
    }

    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherTipoLancamento(3, false);   // services
    destinatario(QStringLiteral("SP"));
    ativar(tela.get());
    respostas = QStringList{QStringLiteral("CONTRATO 12")};
    menuPorTeclas(t.Concatenartextoservio1);

    codigo(QStringLiteral("2"));
    ASSERT_EQ(itens(), 0) << "the item waits for its price";
    EXPECT_EQ(t.EdtPreco->text(), QStringLiteral("60,00"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// A sale by nature to another state on the installation that proposes its
// CST: entering the code opens the tax fields, the item gets CST 090 (0900
// on Simples Nacional) and 12,00 %; within the state nothing is proposed.
TEST_P(OpcoesAbaNFe, VendaInterestadualPropoeCstEAliquota) {
    struct Caso {
        const char* uf;
        const char* regime;
        const char* cst;   // null: nothing proposed
    } casos[] = {{"RJ", "N", "090"}, {"RJ", "S", "0900"}, {"SP", "N", nullptr}};
    TPrincipal& t = *tela;
    t.vEmpresa = QStringLiteral("TRIMBOZEN");
    t.perfil = calcularPerfilInstalacao(t.vEmpresa, t.CNPJ_Emitente, ConfiguracaoPerfil{});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf + std::string("/") + c.regime);
        // The screen reset of the last case took the form with it.
        FrmDestinatario = new TFrmDestinatario(tela.get());
        FrmDestinatario->show();
        FrmDestinatario->escolherTipoLancamento(2, false);
        FrmDestinatario->escolherNatureza(0);
        t.vTipoEmpresa = QString::fromLatin1(c.regime);
        destinatario(QString::fromLatin1(c.uf));
        t.pnlCamposImposto->setEnabled(false);
        t.cbxCST->setEditText(QString());
        t.EdtIcmsDevolucao->clear();
        focar(t.EdtDescricao);
        focar(t.EdtCodigo);
        EXPECT_TRUE(t.pnlCamposImposto->isEnabled());
        EXPECT_TRUE(t.cbxCST->isEnabled());
        EXPECT_TRUE(t.EdtIcmsDevolucao->isEnabled());
        codigo(QStringLiteral("2"));
        if (c.cst) {
            EXPECT_EQ(t.cbxCST->currentText(), QString::fromLatin1(c.cst));
            EXPECT_EQ(t.EdtIcmsDevolucao->text(), QStringLiteral("12,00"));
        } else {
            EXPECT_NE(t.EdtIcmsDevolucao->text(), QStringLiteral("12,00"));
        }
        t.cancelarTela(2, false, false);
        t.pgcNFC->setCurrentWidget(t.tsNFE);
        t.isNFC = false;
    }
}

// --- "Gerar Financeiro" ----------------------------------------------------------------------

struct CasoFinanceiro {
    const char* nome;
    bool restaurada;
    const char* senha;  // null: no dialog expected
    bool marcadoDepois;
};

TEST_P(OpcoesAbaNFe, GerarFinanceiroPedePermissao627) {
    const CasoFinanceiro casos[] = {
        {"supervisor libera", false, "456", false},
        {"senha errada e Esc", false, "999", true},
        {"nota restaurada do XML", true, nullptr, false},
    };
    for (const CasoFinanceiro& c : casos) {
        SCOPED_TRACE(c.nome);
        TPrincipal& t = *tela;
        t.notaImportadaDoXml = c.restaurada;
        t.CkbDuplicata->setEnabled(true);
        t.CkbDuplicata->setChecked(true);
        t.CkbFatura->setChecked(true);
        ASSERT_TRUE(t.CkbFatura->isEnabled());
        QString titulo;
        bool abriu = false;
        Vigia vigia = Vigia::quandoAbrir<TfrmVerificarPermissao>([&](TfrmVerificarPermissao& d) {
            abriu = true;
            titulo = d.windowTitle();
            EXPECT_EQ(d.vTag, QStringLiteral("627"));
            d.cbbUsuario->setFocus();
            d.cbbUsuario->lineEdit()->selectAll();
            QTest::keyClicks(d.cbbUsuario, QStringLiteral("GERENTE"));
            d.EdtSenha->setFocus();
            QTest::keyClicks(d.EdtSenha, QString::fromLatin1(c.senha ? c.senha : ""));
            QTest::keyClick(d.EdtSenha, Qt::Key_Return);
            if (d.isVisible()) {
                QTest::keyPress(d.EdtSenha, Qt::Key_Escape);
                QTest::keyRelease(d.EdtSenha, Qt::Key_Escape);
            }
        });
        // The operator unticks it.
        focar(t.CkbDuplicata);
        QTest::keyClick(t.CkbDuplicata, Qt::Key_Space);
        QApplication::processEvents();

        EXPECT_EQ(abriu, c.senha != nullptr);
        if (abriu) {
            EXPECT_EQ(titulo, QStringLiteral("Permitir venda sem gerar financeiro"));
        }
        EXPECT_EQ(t.CkbDuplicata->isChecked(), c.marcadoDepois);
        // "Imprimir Fatura" follows "Gerar Financeiro".
        EXPECT_EQ(t.CkbFatura->isEnabled(), c.marcadoDepois);
        if (!c.marcadoDepois) {
            EXPECT_FALSE(t.CkbFatura->isChecked());
        }
        EXPECT_TRUE(processaMsgAtivo());
        t.notaImportadaDoXml = false;
        roteiro.roteiro().mostradas.clear();
    }
}

TEST_P(OpcoesAbaNFe, RetencaoIssNaoMexeNosCamposDeImposto) {
    TPrincipal& t = *tela;
    t.pnlCamposImposto->setEnabled(true);
    t.cbxCST->setEnabled(true);
    focar(t.chkIssRetido);
    QTest::keyClick(t.chkIssRetido, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(t.chkIssRetido->isChecked());
    EXPECT_TRUE(t.pnlCamposImposto->isEnabled());
    EXPECT_TRUE(t.cbxCST->isEnabled());
    EXPECT_TRUE(t.EdtCodigo->hasFocus());
    // "Gerar a GNRE" still opens and closes them.
    t.CkbGNRE->setChecked(true);
    EXPECT_TRUE(t.cbxCST->isEnabled());
    t.CkbGNRE->setChecked(false);
    EXPECT_FALSE(t.cbxCST->isEnabled());
    EXPECT_FALSE(t.pnlCamposImposto->isEnabled());
}

TEST_P(OpcoesAbaNFe, ComprasNetPeloMenuSoAntesDoPrimeiroItem) {
    TPrincipal& t = *tela;
    t.chkComprasNet->setChecked(false);
    menuPorTeclas(t.HabilitarfunocomprasNet1);
    EXPECT_TRUE(t.chkComprasNet->isChecked());
    EXPECT_TRUE(roteiro.mostradas().empty());

    t.chkComprasNet->setChecked(false);
    item(QStringLiteral("2"), QStringLiteral("2,50"));
    menuPorTeclas(t.HabilitarfunocomprasNet1);
    EXPECT_FALSE(t.chkComprasNet->isChecked());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().texto,
              QStringLiteral("Este método somente é permitido antes de adicionar o primeiro item da NF-e."));
    EXPECT_EQ(roteiro.mostradas().front().titulo, QStringLiteral("Método não disponível"));
}

TEST_P(OpcoesAbaNFe, HabilitarIpiAbreOsCamposEDesmarcaOsAgregados) {
    TPrincipal& t = *tela;
    t.ckbHabilitarCampoIPI->setChecked(true);
    EXPECT_FALSE(t.ckbAgregarIpiIcms->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(t.EdtIpi->testAttribute(Qt::WA_ForceDisabled));
    t.ckbAgregarIpiIcms->setChecked(true);
    t.chkAgregarFreteAoIPI->setChecked(true);
    t.ckbHabilitarCampoIPI->setChecked(false);
    EXPECT_FALSE(t.ckbAgregarIpiIcms->isChecked());
    EXPECT_FALSE(t.chkAgregarFreteAoIPI->isChecked());
    EXPECT_TRUE(t.ckbAgregarIpiIcms->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(t.EdtIpi->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(t.pnlCamposImposto->isEnabled());
}

// --- CFOP edit and CST box -------------------------------------------------------------------

struct CasoCfopDevolucao {
    const char* produto;
    const char* uf;
    const char* digitado;
    const char* cfop;
};

TEST_P(OpcoesAbaNFe, CfopPropostoNaDevolucaoDeCliente) {
    const CasoCfopDevolucao casos[] = {
        {"1", "RJ", "", "2411"},      // CST 060 to another state
        {"1", "SP", "", "1411"},
        {"2", "SP", "", "1202"},      // CST 000
        {"2", "RJ", "", "2202"},
        {"2", "SP", "1411", "1411"},  // a CFOP typed is never replaced
    };
    tela->contextoItem().opcoes.natureza = 1;
    for (const CasoCfopDevolucao& c : casos) {
        SCOPED_TRACE(std::string(c.produto) + " " + c.uf);
        destinatario(QString::fromLatin1(c.uf));
        codigo(QString::fromLatin1(c.produto));
        tela->EdtCFOP->setText(QString::fromLatin1(c.digitado));
        focar(tela->EdtCFOP);
        EXPECT_EQ(tela->EdtCFOP->text(), QString::fromLatin1(c.cfop));
    }
    // Another nature proposes nothing.
    tela->contextoItem().opcoes.natureza = 0;
    focar(tela->EdtCodigo);
    tela->EdtCFOP->clear();
    focar(tela->EdtCFOP);
    EXPECT_TRUE(tela->EdtCFOP->text().isEmpty());
}

TEST_P(OpcoesAbaNFe, TeclasESaidaDoCfop) {
    TPrincipal& t = *tela;
    focar(t.EdtCFOP);
    t.EdtCFOP->clear();
    const int bips = roteiro.roteiro().bips;
    QTest::keyClicks(t.EdtCFOP, QStringLiteral("5a1.02"));
    EXPECT_EQ(t.EdtCFOP->text(), QStringLiteral("5102"));
    EXPECT_EQ(roteiro.roteiro().bips, bips + 2);
    t.EdtCodigo->setText(QStringLiteral("2"));
    QTest::keyClick(t.EdtCFOP, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(t.EdtCFOP->text().isEmpty());
    EXPECT_TRUE(t.EdtCodigo->hasFocus());
    EXPECT_EQ(t.EdtCodigo->selectedText(), QStringLiteral("2"));

    // Leaving it with no recipient: the warning, and the CFOP goes.
    t.dest.reset();
    focar(t.EdtCFOP);
    t.EdtCFOP->setText(QStringLiteral("5102"));
    focar(t.EdtCodigo);
    EXPECT_EQ(textosMostrados(),
              QStringList{QStringLiteral("É necessário existir um destinatario para validar o campo CFOP!")});
    EXPECT_TRUE(t.EdtCFOP->text().isEmpty());
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_P(OpcoesAbaNFe, SaidaDoCstExigeTresDigitosComProdutoDigitado) {
    struct Caso {
        const char* codigo;
        const char* cst;
        bool recusado;
    } casos[] = {{"2", "10", true}, {"2", "", true}, {"2", "010", false}, {"2", "0102", false}, {"", "1", false}};
    TPrincipal& t = *tela;
    t.pnlCamposImposto->setEnabled(true);
    t.cbxCST->setEnabled(true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.cst);
        roteiro.roteiro().mostradas.clear();
        t.EdtCodigo->setText(QString::fromLatin1(c.codigo));
        t.venda.mvaSTTemp = 40;
        focar(t.cbxCST);
        t.cbxCST->setEditText(QString::fromLatin1(c.cst));
        focar(t.EdtIcmsDevolucao);
        if (c.recusado) {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas().front().texto,
                      QStringLiteral("Digite o código da situação tributária.Mínimo de 3 e máximo de 4 dígitos."));
            EXPECT_TRUE(t.cbxCST->hasFocus());
        } else {
            EXPECT_TRUE(roteiro.mostradas().empty());
            EXPECT_TRUE(t.EdtIcmsDevolucao->hasFocus());
        }
        EXPECT_EQ(t.venda.mvaSTTemp, 0);
    }
}

// --- every item's CFOP -----------------------------------------------------------------------

struct CasoTodosCfop {
    const char* resposta;   // null: Cancel
    const char* mensagem;   // null: accepted
    const char* cfop;       // every item's CFOP afterwards
};

TEST_P(OpcoesAbaNFe, AlterarTodosOsCfopPeloMenu) {
    executar(QStringLiteral("INSERT INTO CFOP (cdCFOP, cdSubCFOP, dsCFOP, dsCFOP_Sai_na_Nota, "
                            "CFP_flGeraDebitoCredito_ICMS, FL_AlterarEstoque) VALUES ('5922', '', "
                            "'LANCAMENTO EFETUADO A TITULO DE SIMPLES FATURAMENTO', 'SIMPLES FATURAMENTO', 0, 0)"));
    // A sale note: the recipient form closes the line's tax fields.
    tela->EdtIcmsDevolucao->setEnabled(false);
    item(QStringLiteral("2"), QStringLiteral("2,50"));
    item(QStringLiteral("3"), QStringLiteral("24,90"));
    ASSERT_EQ(itens(), 2);
    ASSERT_GT(itemNF(0)._vICMS.paraDouble(), 0);
    ASSERT_NE(tela->EdtValorIcms->text(), QStringLiteral("0,00"));
    const QString icmsAntes = tela->EdtValorIcms->text();

    const CasoTodosCfop casos[] = {
        {"6102", "Não é permitido usar este CFOP em operações estaduais.", "5102"},
        {"1202", "Não é permitido usar CFOP de entrada em itens de nota de saída.", "5102"},
        {"5999", "CFOP inválido ou não cadastrado.", "5102"},
        {nullptr, "O CFOP é um campo obrigatório e deve ser preenchido.", "5102"},
        {"abc", "O CFOP é um campo obrigatório e deve ser preenchido.", "5102"},
        {"59.22x", nullptr, "5922"},  // the box keeps the digits only
        {"510299", nullptr, "5102"},  // and four of them
    };
    for (const CasoTodosCfop& c : casos) {
        SCOPED_TRACE(c.resposta ? c.resposta : "cancelar");
        roteiro.roteiro().mostradas.clear();
        perguntas.clear();
        respostas.clear();
        if (c.resposta) respostas << QString::fromLatin1(c.resposta);
        menuPorTeclas(tela->AlterartodososCFOPdositensdaNFCe2);
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("Alterar todos os CFOP dos produtos dessa nota fiscal")});
        if (c.mensagem) {
            EXPECT_EQ(textosMostrados(), QStringList{QString::fromUtf8(c.mensagem)});
        } else {
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        }
        for (int i = 0; i < itens(); ++i) {
            EXPECT_EQ(itemNF(i)._CFOP, QString::fromLatin1(c.cfop)) << "item " << i;
            EXPECT_EQ(celula(tela->sgProdutosE, itemNF(i)._numeroItem, 8), QString::fromLatin1(c.cfop));
        }
        // The ICMS follows the CFOP: none on 5922, back on 5102.
        const bool semIcms = QString::fromLatin1(c.cfop) == QLatin1String("5922");
        for (int i = 0; i < itens(); ++i) EXPECT_EQ(itemNF(i)._vICMS.eZero(), semIcms) << "item " << i;
        EXPECT_EQ(tela->EdtValorIcms->text(), semIcms ? QStringLiteral("0,00") : icmsAntes);
        EXPECT_EQ(tela->totaisNF->_vIcmsProdutos.eZero(), semIcms);
        EXPECT_TRUE(processaMsgAtivo());
    }
}

TEST_P(OpcoesAbaNFe, AlterarTodosOsCfopComEditarMarcadoNaoRecalcula) {
    executar(QStringLiteral("INSERT INTO CFOP (cdCFOP, cdSubCFOP, dsCFOP, dsCFOP_Sai_na_Nota, "
                            "CFP_flGeraDebitoCredito_ICMS, FL_AlterarEstoque) VALUES ('5922', '', "
                            "'SIMPLES FATURAMENTO', 'SIMPLES FATURAMENTO', 0, 0)"));
    item(QStringLiteral("2"), QStringLiteral("2,50"));
    const double icms = itemNF(0)._vICMS.paraDouble();
    ASSERT_GT(icms, 0);
    tela->CkbEditar->setEnabled(true);
    tela->CkbEditar->setChecked(true);
    digitarESair(tela->EdtValorIcms, QStringLiteral("9,99"));
    respostas << QStringLiteral("5922");
    menuPorTeclas(tela->AlterartodososCFOPdositensdaNFCe2);
    EXPECT_EQ(itemNF(0)._CFOP, QStringLiteral("5922"));
    EXPECT_EQ(itemNF(0)._vICMS.paraDouble(), icms);
    EXPECT_EQ(tela->EdtValorIcms->text(), QStringLiteral("9,99"));
    EXPECT_EQ(tela->totaisNF->_vIcmsProdutos, Currency::deDouble(9.99));
}

TEST_P(OpcoesAbaNFe, AlterarTodosOsCfopRecusasAntesDaPergunta) {
    // No items.
    menuPorTeclas(tela->AlterartodososCFOPdositensdaNFCe2);
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Não existem itens selecionados nesta nota.")});
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().front().titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro.mostradas().front().icone, ui::Icone::Informacao);
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_P(OpcoesAbaNFe, AlterarTodosOsCfopNaVendaSoComCfopDeNFCe) {
    TPrincipal& t = *tela;
    t.dest.reset();
    t.pgcNFC->setCurrentWidget(t.tsNFC);
    t.isNFC = true;
    consumidorFinal();
    ler(QStringLiteral("2"));
    ASSERT_EQ(itens(), 1);
    ASSERT_EQ(itemNF(0)._CFOP, QStringLiteral("5102"));
    struct Caso {
        const char* resposta;
        const char* mensagem;
        const char* cfop;
    } casos[] = {{"5949", "Este CFOP não é permitido para NFC-e.", "5102"}, {"5405", nullptr, "5405"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        roteiro.roteiro().mostradas.clear();
        respostas = QStringList{QString::fromLatin1(c.resposta)};
        t.AlterartodososCFOPdositensdaNFCe2Click();
        if (c.mensagem)
            EXPECT_EQ(textosMostrados(), QStringList{QString::fromUtf8(c.mensagem)});
        else
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(itemNF(0)._CFOP, QString::fromLatin1(c.cfop));
        EXPECT_EQ(celula(t.sgProdutosC, 1, 8), QString::fromLatin1(c.cfop));
    }
}

// --- totals and weights ----------------------------------------------------------------------

TEST_P(OpcoesAbaNFe, TotaisDigitadosComEditar) {
    item(QStringLiteral("2"), QStringLiteral("2,50"));
    TPrincipal& t = *tela;
    t.CkbEditar->setEnabled(true);
    t.CkbEditar->setChecked(true);
    ASSERT_TRUE(t.EdtValorIcms->isEnabled());
    struct Caso {
        QLineEdit* campo;
        const char* digitado;
        const char* mostrado;
        Currency TImpostosNF::*alvo;
        double valor;
    } casos[] = {
        {t.EdtBaseCalculoICMS, "100", "100,00", &TImpostosNF::_vBcIcmsProdutos, 100},
        {t.EdtValorIcms, "12.5", "12,50", &TImpostosNF::_vIcmsProdutos, 12.5},
        {t.EdtIcmsSub, "-3", "0,00", &TImpostosNF::_vIcmsSTProdutos, 0},
        {t.EdtTotalIpi, "", "0,00", &TImpostosNF::_vIpiProdutos, 0},
        {t.EdtTotal, "77,777", "77,78", &TImpostosNF::_vTotalNF, 77.78},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        focar(c.campo);
        c.campo->clear();
        QTest::keyClicks(c.campo, QString::fromLatin1(c.digitado));
        QTest::keyClick(c.campo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(c.campo->text(), QString::fromLatin1(c.mostrado));
        EXPECT_EQ((*t.totaisNF).*(c.alvo), Currency::deDouble(c.valor));
    }
    // Typed into an amount, a letter is refused.
    focar(t.EdtTotalIpi);
    t.EdtTotalIpi->clear();
    QTest::keyClicks(t.EdtTotalIpi, QStringLiteral("1x"));
    EXPECT_EQ(t.EdtTotalIpi->text(), QStringLiteral("1"));
    // The typed total stays: nothing was recomputed.
    EXPECT_EQ(t.EdtTotal->text(), QStringLiteral("77,78"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(OpcoesAbaNFe, FreteSemEditarRecalculaOsTotais) {
    item(QStringLiteral("2"), QStringLiteral("10,00"));
    digitarESair(tela->EdtVlFrete, QStringLiteral("5"));
    EXPECT_EQ(tela->EdtVlFrete->text(), QStringLiteral("5,00"));
    EXPECT_EQ(tela->totaisNF->_vFrete, Currency::deDouble(5));
    EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("15,00"));
}

TEST_P(OpcoesAbaNFe, PesoDigitadoEspalhadoNosItens) {
    item(QStringLiteral("2"), QStringLiteral("2,50"));   // 0,52 gross
    item(QStringLiteral("3"), QStringLiteral("24,90"));  // 5,05 gross
    digitarESair(tela->EdtPesoBruto, QStringLiteral("10"));
    EXPECT_EQ(tela->EdtPesoBruto->text(), QStringLiteral("10,000"));
    EXPECT_EQ(tela->totaisNF->_vPesoBruto, Currency::deDouble(10));
    const double soma = itemNF(0)._pesoBruto * itemNF(0)._quantidade + itemNF(1)._pesoBruto * itemNF(1)._quantidade;
    EXPECT_NEAR(soma, 10, 0.00005 * itemNF(1)._quantidade + 1e-12);
    // The net weights stay.
    EXPECT_DOUBLE_EQ(itemNF(0)._pesoLiquido, 0.5);
}

TEST_P(OpcoesAbaNFe, NotaComplementarNoF2MostraOQueGuarda) {
    item(QStringLiteral("2"), QStringLiteral("1,00"));
    TPrincipal& t = *tela;
    t.contextoItem().opcoes.natureza = 8;
    t.CkbEditar->setEnabled(true);
    t.CkbEditar->setChecked(true);
    t.EdtValorIcms->setText(QStringLiteral("50"));
    t.EdtIcmsSub->setText(QStringLiteral("0"));
    t.edtvlSeguro->setText(QStringLiteral("0"));
    t.EdtOutrasDesp->setText(QStringLiteral("0"));
    t.EdtTotal->setText(QStringLiteral("0"));
    // F2 of the tab: the complement is computed before the additional data,
    // whose dialog (empty for a complement) the operator leaves with F4, so
    // the note stays on screen as computed.
    QString textoProposto = QStringLiteral("não abriu");
    Vigia obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        textoProposto = f.MemoAdd->toPlainText();
        teclaEm(&f, Qt::Key_F4);
    });
    focar(t.EdtCodigo);
    QTest::keyClick(t.EdtCodigo, Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(obs.rodou());
    EXPECT_TRUE(textoProposto.isEmpty()) << textoProposto.toStdString();
    ASSERT_EQ(itens(), 1);
    EXPECT_EQ(t.EdtValorIcms->text(), QStringLiteral("50,00"));
    EXPECT_EQ(t.EdtBaseCalculoICMS->text(), QStringLiteral("0,00"));
    EXPECT_EQ(itemNF(0)._CST_ICMS, QStringLiteral("090"));
    EXPECT_DOUBLE_EQ(itemNF(0)._vICMS.paraDouble(), 50);
    EXPECT_EQ(t.totaisNF->_vIcmsProdutos, Currency::deDouble(50));
    EXPECT_TRUE(t.totaisNF->_vBcIcmsProdutos.eZero());
    EXPECT_EQ(t.EdtTotal->text(), QStringLiteral("0,00"));
}

// A complement note typed field by field: after every exit the item holds
// what the fields show and the note's total is the sum of its parts, also
// once a field is corrected back to 0.
TEST_P(OpcoesAbaNFe, NotaComplementarSegueOsCamposATodoPasso) {
    item(QStringLiteral("2"), QStringLiteral("1,00"));
    TPrincipal& t = *tela;
    // Shown, as the operator has it: the financial boxes it sets ask for no
    // release. The change of nature drops the recipient: chosen again.
    FrmDestinatario = new TFrmDestinatario(tela.get());
    FrmDestinatario->show();
    FrmDestinatario->escolherNatureza(8);
    ASSERT_EQ(FrmDestinatario->natureza(), 8);
    FrmDestinatario->hide();
    destinatario(QStringLiteral("SP"));
    t.CkbEditar->setEnabled(true);
    t.CkbEditar->setChecked(true);
    t.liberarEdicaoTotaisNFE();
    struct Passo {
        QLineEdit* campo;
        const char* digitado;
    };
    const Passo passos[] = {
        {t.EdtOutrasDesp, "10"}, {t.EdtTotalIpi, "5"},   {t.EdtOutrasDesp, "0"},   // the case reported
        {t.edtvlSeguro, "7,5"},  {t.edtvlSeguro, ""},    {t.EdtIcmsSub, "3"},
        {t.EdtBaseCalcIcmsSub, "30"}, {t.EdtValorIcms, "12"}, {t.EdtOutrasDesp, "2,25"},
        {t.edtvlSeguro, "1"},    {t.EdtIcmsSub, "0"},    {t.EdtBaseCalcIcmsSub, "0"},
        {t.EdtTotalIpi, "0"},    {t.EdtOutrasDesp, "0"}, {t.edtvlSeguro, "0"},
        {t.EdtValorIcms, "0"},
    };
    auto mostrado = [](QLineEdit* e) { return Currency::deTexto(e->text()).value_or(Currency::deDouble(-1)); };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.campo->objectName().toStdString() + " <- '" + p.digitado + "'");
        ASSERT_TRUE(p.campo->isEnabled());
        digitarESair(p.campo, QString::fromLatin1(p.digitado));
        ASSERT_TRUE(t.totaisNF);
        const TItemNF& i = itemNF(0);
        const TImpostosNF& tot = *t.totaisNF;
        // The item and the totals hold what the fields show.
        const Currency outras = mostrado(t.EdtOutrasDesp), seguro = mostrado(t.edtvlSeguro);
        const Currency ipi = mostrado(t.EdtTotalIpi), icms = mostrado(t.EdtValorIcms);
        const Currency st = mostrado(t.EdtIcmsSub) + mostrado(t.EdtBaseCalcIcmsSub) > Currency()
                                ? mostrado(t.EdtIcmsSub)
                                : Currency();
        EXPECT_EQ(i._vOutro, outras);
        EXPECT_EQ(i._vSeg, seguro);
        EXPECT_EQ(i._vIPI, ipi);
        EXPECT_EQ(i._vICMS, icms);
        EXPECT_EQ(i._vICMS_ST, st);
        EXPECT_EQ(tot._vOutrasDespAcessoria, outras);
        EXPECT_EQ(tot._vSeg, seguro);
        EXPECT_EQ(tot._vIpiProdutos, ipi);
        EXPECT_EQ(tot._vIcmsSTProdutos, st);
        // The note's total is the sum of its parts, on screen and stored.
        const Currency soma = st + ipi + outras + seguro;
        EXPECT_EQ(tot._vTotalNF, soma);
        EXPECT_EQ(t.EdtTotal->text(), soma.formatar(2));
    }
    EXPECT_TRUE(t.totaisNF->_vTotalNF.eZero());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(OpcoesAbaNFe);

} // namespace arquivo_AbaNFeOpcoesTest
