// The sale screen's import of stored pre-sales and service orders (F5 and
// the pre-sale field) and of stored orders and coupons (from the search).
// The database statements live in sale/imports/ImportacaoPrevenda.cpp.

#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/NEGLoja.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/NumeroDigitado.h"
#include "fiscal/item/CfopItem.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/item/CstItem.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/imports/RegrasItemPrevenda.h"
#include "sale/imports/ImportacaoPrevendaTela.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/store/MarcasPrevenda.h"
#include "fiscal/item/RegrasItem.h"

#include <QApplication>
#include <QDebug>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtDebug>

namespace {

// The pre-sale's number as the sale shows it in a refusal ("000123").
QString numeroDaPrevendaNaTela(int numero) { return QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')); }

} // namespace

using namespace principal_interno;

namespace {

const QString TIPOS_ITEM_PREVENDA = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99,");

// A box with Enter as Tab off around it.
void avisar(const QString& texto, ui::Icone icone = ui::Icone::Aviso) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, QStringLiteral("Atenção"), icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

// The key and focus events of the pre-sale field.
class EventosPrevenda : public QObject {
public:
    explicit EventosPrevenda(TPrincipal& p) : QObject(&p), p_(p) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != p_.edtPrevendaC) return false;
        if (evento->type() == QEvent::FocusIn) {
            const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) p_.edtPrevendaCEnter();
            return false;
        }
        if (evento->type() != QEvent::KeyPress) return false;
        QChar tecla = caractereDigitado(*static_cast<QKeyEvent*>(evento));
        if (tecla.isNull()) return false;
        const QChar digitada = tecla;
        try {
            p_.edtPrevendaCKeyPress(tecla);
        } catch (const std::exception& e) {
            avisar(mensagemDe(e), ui::Icone::Erro);
            return true;
        }
        return tecla != digitada || tecla.isNull();
    }

private:
    TPrincipal& p_;
};

// What one load added, so that a refused load takes it all back.
struct MarcaDaCarga {
    int itens = 0;
    int linhasDaGrade = 0;
    int compostos = 0;
    int prevendas = 0;
};

} // namespace

void TPrincipal::montarEventosPrevenda() {
    if (eventosPrevenda_) return;
    eventosPrevenda_ = new EventosPrevenda(*this);
    edtPrevendaC->installEventFilter(eventosPrevenda_);
}

// --- the pre-sale field ----------------------------------------------------------------------

void TPrincipal::selecionarCampoPrevenda() {
    if (!edtPrevendaC->isEnabled()) return;
    edtPrevendaC->selectAll();
    edtPrevendaC->setFocus();
}

void TPrincipal::edtPrevendaCEnter() {
    ProcessaMsg();
    lblHint->setText(edtPrevendaC->toolTip());
    lblHint->setVisible(true);
}

void TPrincipal::edtPrevendaCKeyPress(QChar& Key) {
    if (Key == QLatin1Char('*')) {
        Key = QChar();
        abrirConsultaPrevenda();
        return;
    }
    if (Key == QChar(13)) {
        exitPrevenda();
        // Enter is swallowed by the integer filter below, as every key it
        // does not take.
    } else if (Key == QChar(27) && !perfil.consultaPrevendaEmTodas) {
        Key = QChar();
        edtPrevendaC->clear();
        edtCodigoC->setFocus();
        return;
    }
    filtrarTeclaNumero(Key);
}

bool TPrincipal::exitPrevenda() {
    try {
        edtPrevendaC->repaint();
        // The field's number is read without its blanks; nothing, or the 0 the
        // comanda dialog hands over with no pre-sale, goes back to the code.
        QString semBrancos = edtPrevendaC->text();
        semBrancos.remove(QLatin1Char(' '));
        if (semBrancos.isEmpty() || semBrancos.count(QLatin1Char('0')) == semBrancos.size()) {
            edtCodigoC->setFocus();
            return false;
        }
        const TNumeroDigitado lido =
            lerNumeroDigitado(edtPrevendaC->text(), QStringLiteral("um número de pré-venda"), true);
        if (!lido.numero) {
            // Told with what was typed, which stays in the field to be corrected.
            avisar(lido.recusa);
            // After the Enter that left it has moved the focus on.
            QTimer::singleShot(0, edtPrevendaC, [campo = edtPrevendaC] {
                if (!campo->isEnabled() || !campo->isVisible()) return;
                campo->setFocus();
                campo->selectAll();
            });
            return false;
        }
        return carregarPrevendaSelecionada(*lido.numero);
    } catch (const std::exception& e) {
        avisar(mensagemDe(e), ui::Icone::Erro);
        return false;
    }
}

// --- guards ----------------------------------------------------------------------------------

bool TPrincipal::prevendaBloqueada(int numero) {
    if (TPrevenda::retornarPrevenda(QString::number(numero), listaDePrevendas.get())) return false;
    const std::optional<TSituacaoPrevenda> s = lerSituacaoPrevenda(DModulo->Conexao, numero);
    if (!s) return false;
    if (s->emUso) {
        avisar(QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!"));
        return true;
    }
    if (vConferencia && !s->conferido) {
        avisar(QStringLiteral("Pré-Venda aguardando liberação da conferência!"));
        return true;
    }
    return false;
}

bool TPrincipal::isComandaAberta(int numero) { return existeComandaAberta(DModulo->Conexao, numero); }

bool TPrincipal::isOSnaoFinalizada(int numero) {
    if (!ordemServicoNaoFinalizada(DModulo->Conexao, numero)) return false;
    avisar(QStringLiteral("Finalize a OS antes de gerar o financeiro"));
    return true;
}

bool TPrincipal::verificarEstoqueItensPrevenda(const QList<TLinhaOrcamento>& linhas) {
    for (const TLinhaOrcamento& l : linhas) {
        if (selecionarProduto(l.cdProduto, TIPOS_ITEM_PREVENDA, porCodigoProduto, QStringLiteral("S")).isEmpty())
            continue;
        TContextoItem& ctx = contextoItem();
        const TLinhaProduto* linha = ADOSPQryProduto().produto();
        if (!linha) continue;
        const TLinhaProduto produto = *linha;
        ctx.produto = &produto;
        const bool disponivel = TRegrasItem(ctx).verificarEstoqueDisponivel(l.cdProduto, l.nrQtd);
        ctx.produto = nullptr;
        if (!disponivel) return false;
    }
    return true;
}

bool TPrincipal::bloquearPrevendaEmUso(int numero) {
    // The installations whose store leaves the pre-sales as they were mark
    // nothing either.
    if (perfil.prevendasSemBaixa) return false;
    return marcarPrevendaEmUso(DModulo->Conexao, numero, donoDasMarcas());
}

// --- the marks this till set --------------------------------------------------------------

QString TPrincipal::caminhoMarcasPrevenda() { return acharArquivo(pastaAtual(), nomeEspelhoMarcasPrevenda()); }

TDonoDaMarca TPrincipal::donoDasMarcas(bool criar) const {
    TDonoDaMarca dono;
    dono.caixa = principal_interno::inteiroOuZero(numeroDoCaixaECF);
    dono.id = idDasMarcas(acharArquivo(pastaAtual(), nomeIdDasMarcas()), criar);
    return dono;
}

void TPrincipal::registrarMarcaPropria(int nrOrcamento) {
    try {
        acrescentarMarcaPrevenda(caminhoMarcasPrevenda(), nrOrcamento);
    } catch (const std::exception& e) {
        // The mark is held all the same (the row names this till); the reset
        // and the next login find it in the database.
        qWarning().noquote() << "Marca da pré-venda" << nrOrcamento << "não registrada:" << mensagemDe(e);
    }
}

void TPrincipal::liberarMarcaPropria(int nrOrcamento) {
    const QString caminho = caminhoMarcasPrevenda();
    const bool nomeada = marcaPrevendaPropria(caminho, nrOrcamento);
    if (!nomeada && !marcasComDonoNoBanco(DModulo->Conexao)) return;
    DesbloqueiaAlteracaoPreVenda(nrOrcamento);
    if (nomeada) retirarMarcaPrevenda(caminho, nrOrcamento);
}

QList<int> TPrincipal::marcasDesteCaixa() {
    QList<int> marcas = lerMarcasPrevenda(caminhoMarcasPrevenda());
    for (int numero : marcasDoCaixaNoBanco(DModulo->Conexao, donoDasMarcas(false)))
        if (!marcas.contains(numero)) marcas << numero;
    return marcas;
}

void TPrincipal::registrarJuncaoPropria(int nrOrcamento) {
    try {
        acrescentarJuncaoPrevenda(caminhoMarcasPrevenda(), nrOrcamento);
        // The number recorded: the key's line has done its part.
        retirarJuncaoEmCurso(caminhoMarcasPrevenda(), juncaoEmCurso_);
        juncaoEmCurso_.clear();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Junção de comandas" << nrOrcamento << "não registrada:" << mensagemDe(e);
    }
}

void TPrincipal::esquecerJuncaoPropria(int nrOrcamento) {
    try {
        retirarJuncaoPrevenda(caminhoMarcasPrevenda(), nrOrcamento);
    } catch (const std::exception& e) {
        qWarning().noquote() << mensagemDe(e);
    }
}

void TPrincipal::liberarMarcasDeixadas() {
    QList<int> deixadas, juncoes;
    try {
        // A merge stopped between its COMMIT and the record of its number.
        assentarJuncoesEmCurso(DModulo->Conexao, caminhoMarcasPrevenda());
    } catch (const std::exception& e) {
        qWarning().noquote() << mensagemDe(e);
    }
    try {
        deixadas = marcasDesteCaixa();
        juncoes = lerJuncoesPrevenda(caminhoMarcasPrevenda());
    } catch (const std::exception& e) {
        qWarning().noquote() << mensagemDe(e);
        return;
    }
    const auto naTela = [this](int numero) {
        return TPrevenda::retornarPrevenda(QString::number(numero), listaDePrevendas.get()) != nullptr;
    };
    for (int numero : deixadas) {
        try {
            if (!naTela(numero)) liberarMarcaPropria(numero);
        } catch (const std::exception& e) {
            avisar(mensagemDe(e), ui::Icone::Erro);
        }
    }
    for (int numero : juncoes) {
        try {
            if (naTela(numero)) continue;
            switch (situacaoDaJuncao(DModulo->Conexao, numero)) {
            case SituacaoJuncao::Vendida:
                esquecerJuncaoPropria(numero);
                break;
            case SituacaoJuncao::EmUso:
                break;   // another till loaded it: asked again at the next login
            case SituacaoJuncao::Aberta: {
                const QList<int> devolvidas = TJuncaoComandas::desfazer(DModulo->Conexao, numero, donoDasMarcas());
                esquecerJuncaoPropria(numero);
                QStringList nomes;
                for (int c : devolvidas) nomes << QString::number(c);
                if (!nomes.isEmpty())
                    avisar(QStringLiteral("As comandas %1 não foram lançadas na venda e continuam abertas.")
                               .arg(nomes.join(QStringLiteral(", "))),
                           ui::Icone::Informacao);
                break;
            }
            }
        } catch (const ErroJuncaoJaDesfeita& e) {
            esquecerJuncaoPropria(numero);   // undone by another till: nothing left of it
            avisar(e.mensagem(), ui::Icone::Informacao);
        } catch (const ErroJuncaoEmDuvida& e) {
            avisar(e.mensagem(), ui::Icone::Aviso);   // not known: said as it is, kept for the next login
        } catch (const std::exception& e) {
            avisar(QStringLiteral("A junção das comandas (pré-venda %1) não pôde ser desfeita. Motivo: %2")
                       .arg(numero)
                       .arg(mensagemDe(e)),
                   ui::Icone::Erro);
        }
    }
}

// --- the load --------------------------------------------------------------------------------

bool TPrincipal::carregarPrevendaSelecionada(int numero, bool retomada) {
    db::Conexao& conexao = DModulo->Conexao;
    const bool jaCarregada = TPrevenda::retornarPrevenda(QString::number(numero), listaDePrevendas.get()) != nullptr;

    MarcaDaCarga marca;
    marca.itens = listaDeItensNF ? listaDeItensNF->Count() : 0;
    marca.linhasDaGrade = sgProdutosC->rowCount();
    marca.compostos = listaDeProdutosCompostos ? listaDeProdutosCompostos->Count() : 0;
    marca.prevendas = listaDePrevendas ? listaDePrevendas->Count() : 0;

    // Set once this load holds the pre-sale (named as this till's mark):
    // every refusal after that frees it.
    bool reservada = false;
    const auto reservar = [&] {
        reservada = true;
        registrarMarcaPropria(numero);
    };
    const auto liberar = [&] {
        if (!reservada) return;
        reservada = false;
        try {
            liberarMarcaPropria(numero);
        } catch (const std::exception& e) {
            avisar(mensagemDe(e), ui::Icone::Erro);
        }
    };
    // Whatever this load added goes again: items, grid rows, kit components,
    // the pre-sale record.
    const auto desfazer = [&] {
        bool mudou = false;
        if (listaDeItensNF)
            while (listaDeItensNF->Count() > marca.itens) {
                listaDeItensNF->Delete(listaDeItensNF->Count() - 1);
                mudou = true;
            }
        if (listaDeProdutosCompostos)
            while (listaDeProdutosCompostos->Count() > marca.compostos)
                listaDeProdutosCompostos->Delete(listaDeProdutosCompostos->Count() - 1);
        if (sgProdutosC->rowCount() > marca.linhasDaGrade) {
            sgProdutosC->setRowCount(std::max(marca.linhasDaGrade, 1));
            if (marca.linhasDaGrade >= 2)
                for (int c = 0; c < sgProdutosC->columnCount(); ++c)
                    delete sgProdutosC->takeItem(marca.linhasDaGrade - 1, c);
            else
                sgProdutosC->setRowCount(2);
        }
        if (listaDePrevendas)
            while (listaDePrevendas->Count() > marca.prevendas) {
                listaDePrevendas->Delete(listaDePrevendas->Count() - 1);
                mudou = true;
            }
        if (mudou) {
            calcularTotaisNF(totaisNF ? totaisNF->_pDesconto : 0);
            gravarEspelhoVenda();
            preencherEspelhoNFDestinatario();
            if (listaDeItensEstaVazia()) caixaLivre(true);
        }
    };
    const auto recusar = [&] {
        desfazer();
        liberar();
        edtPrevendaC->setFocus();
        edtPrevendaC->clear();
        return false;
    };

    try {
        // 0. A sale taken up again after a stop: this till held the pre-sale
        //    when it stopped. It is claimed again, never freed first. A mark
        //    found set is this load's own when the row still holds this
        //    till's mark (the mark it left), and so freed on a refusal; any
        //    other mark found set is another till's: where a setting guards
        //    the pre-sale it is refused as any load is, otherwise it loads
        //    without owning the mark.
        if (retomada && !jaCarregada && !perfil.prevendasSemBaixa) {
            const ResultadoReserva r = retomarPrevenda(conexao, numero, donoDasMarcas(),
                                                       marcaPrevendaPropria(caminhoMarcasPrevenda(), numero));
            if (r == ResultadoReserva::Reservada) {
                reservar();
            } else if (r == ResultadoReserva::Propria) {
                reservada = true;
            } else if ((vPreVendaEmUso || vConferencia) && lerSituacaoPrevenda(conexao, numero)) {
                // Freed meanwhile and taken by another till (or the back
                // office): it is that one's now, as for any load.
                avisar(QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!"));
                edtPrevendaC->setFocus();
                return false;
            }
        }
        // 1. Where another till may hold it, it is claimed here, once.
        if ((vPreVendaEmUso || vConferencia) && !jaCarregada && !retomada) {
            if (prevendaBloqueada(numero)) {
                edtPrevendaC->setFocus();
                return false;
            }
            if (!perfil.prevendasSemBaixa) {
                ResultadoReserva r;
                try {
                    r = reservarPrevenda(conexao, numero, donoDasMarcas());
                } catch (const std::exception& e) {
                    avisar(QStringLiteral("Não foi possível reservar a pré-venda. Motivo: ") + mensagemDe(e),
                           ui::Icone::Erro);
                    edtPrevendaC->setFocus();
                    return false;
                }
                if (r == ResultadoReserva::Reservada) {
                    reservar();
                } else if (lerSituacaoPrevenda(conexao, numero)) {
                    // Another till claimed it between the look and the claim.
                    avisar(QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!"));
                    edtPrevendaC->setFocus();
                    return false;
                }
            }
        }

        // 2.
        // The selection exists (hidden once confirmed) while it hands a
        // comanda's own pre-sale over; a comanda sale taken up again after a
        // stop loads the pre-sales the selection had taken.
        if (UsaDulmDelivery && !FrmVendaComanda && !(retomada && vendaComCamanda) && isComandaAberta(numero)) {
            edtPrevendaC->clear();
            edtCodigoC->setFocus();
            avisar(QStringLiteral("Esse é um lançamento de comanda, pressione F6 ou clique no botão comanda."),
                   ui::Icone::Informacao);
            liberar();
            return false;
        }

        // 3. The lines kept for the store's comparison are read first: one
        //    added between the two reads is then told at the store as a
        //    change (never sold unseen).
        const QString linhasLidas = linhasDaPrevenda(conexao, numero);
        const QList<TLinhaOrcamento> linhas =
            lerOrcamentoNfe(conexao, numero, TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda());
        if (linhas.isEmpty()) {
            avisar(QStringLiteral("Pré-Venda ou O.S. não encontrada"));
            return recusar();
        }
        const TLinhaOrcamento& cabecalho = linhas.first();

        // 3a. A row another program wrote that cannot be sold as written (no
        //     product, a quantity of 0 or below, a negative price) refuses
        //     the whole pre-sale, before anything is claimed or loaded.
        for (int i = 0; i < linhas.size(); ++i) {
            const TLinhaOrcamento& l = linhas.at(i);
            const QString motivo = motivoDaLinhaDaPrevendaQueNaoSeVende(l.cdProduto, l.nrQtd, l.vlPreco, l.vlDesconto);
            if (motivo.isEmpty()) continue;
            avisar(recusaDaLinhaDaPrevenda(numeroDaPrevendaNaTela(numero), i + 1, l.cdProduto, motivo));
            return recusar();
        }

        // 4.
        if (!verificarEstoqueItensPrevenda(linhas)) return recusar();

        // 5.
        if (!listaDePrevendaEstaVazia() &&
            cabecalho.dsFormatacao != listaDePrevendas->Items(0)->_formaDePagamento) {
            avisar(QStringLiteral("Só é permitido adicionar mais de uma pré-vendas, se forem do mesmo cliente e "
                                  "possuam a forma de pagamento iguais."));
            return recusar();
        }

        // 6. and 7.
        lancamentoDeOS = cabecalho.nrObjeto > 0;
        if (perfil.ordemServicoFinalizadaNaPrevenda && isOSnaoFinalizada(numero)) return recusar();

        // 8. A pre-sale worth nothing is refused whole (nothing is loaded).
        const Currency valor = cabecalho.vlTaxaEntrega > Currency() && cabecalho.nrDesconto > Currency()
                                   ? cabecalho.vlvalor + cabecalho.vlTaxaEntrega
                                   : cabecalho.vlvalor;
        if (valor.eZero()) {
            avisar(QStringLiteral("Ausencia de produtos nesta pré-venda"));
            return recusar();
        }

        // 9. The seller; a customer missing from Pessoa is told.
        int vendedor = cabecalho.cdPessoa;
        if (vendedor <= 0) {
            const QString pessoa = buscarClientePeloCodigo(conexao, cabecalho.cdCliente).section(QLatin1Char('|'), 0, 0);
            bool ok = false;
            vendedor = pessoa.trimmed().toInt(&ok);
            if (!ok) {
                avisar(QStringLiteral("O cliente %1 desta pré-venda não está cadastrado.").arg(cabecalho.cdCliente));
                return recusar();
            }
        }

        // 10. The recipient.
        if (!dest) {
            if (!subirTelaDestinatario(cabecalho.cdCliente, vendedor, cabecalho.vlTaxaEntrega) || !dest) {
                desfazer();
                liberar();
                return false;
            }
        } else if (dest->_CODIGO.trimmed() != QString::number(cabecalho.cdCliente) &&
                   !(UsaDulmDelivery && vendaComCamanda)) {
            avisar(QStringLiteral("O cliente selecionado nesse pedido, difere do cliente desta pré-venda ou O.S.!"));
            return recusar();
        }

        // 11. Claimed already, or the plain mark (owned, and so freed on a
        //     refusal, only when this load set it).
        if (!reservada && !jaCarregada && bloquearPrevendaEmUso(numero)) reservar();

        // 12. and 13.
        if (!registrarPrevendaCarregada(QString::number(numero), cabecalho.cdCliente, cabecalho.cdMesa,
                                        cabecalho.vlTaxaEntrega, cabecalho.tipoPedido, cabecalho.dsMemo,
                                        cabecalho.dsFormatacao, valor, vendedor)) {
            liberar();
            return false;
        }
        if (TPrevenda* prevenda = TPrevenda::retornarPrevenda(QString::number(numero), listaDePrevendas.get())) {
            prevenda->_linhasLidas = linhasLidas;
            // The mirror's pre-sale line carries them (a restore compares too).
            try {
                preencherEspelhoNFDestinatario();
            } catch (const std::exception& e) {
                qWarning().noquote() << "Espelho do destinatário não regravado:" << mensagemDe(e);
            }
        }

        // 14. and 15.
        if (!carregarItensPrevenda(sgProdutosC, linhas, lancamentoDeOS)) return recusar();
        calcularDescontoPrevendaPedido();
        return true;
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Não foi possível carregar a pré-venda %1. Motivo: %2").arg(numero).arg(mensagemDe(e)),
               ui::Icone::Erro);
        return recusar();
    }
}

bool TPrincipal::carregarItensPrevenda(QTableWidget* grade, const QList<TLinhaOrcamento>& linhas, bool ordemServico) {
    // The markup's percentage, asked once: each price grows by it, on the
    // exact decimal (1,00 at 13,495 % is 1,1350, not the 1,1349 of the
    // double nearest 1,13495).
    Currency aumento;
    const bool abaNFe = pgcNFC->currentWidget() == tsNFE;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaOrcamento& l = linhas.at(i);
        // 1.
        if (i == 0 && perfil.markupNaPrevenda) {
            // Cancel or a blank answer load the prices as they are; an answer
            // that is not a percentage (a letter, a sign, a second mark) is
            // told and asked again, never taken as no increase.
            QString resposta;
            const bool ligado = processaMsgAtivo();
            NaoProcessaMsg();
            for (;;) {
                if (!ui::pedirTexto(QStringLiteral("Markup"), QStringLiteral("Digite a porcentagem do aumento"), resposta))
                    break;
                const TPercentualDigitado lido = lerPercentualDigitado(resposta, QStringLiteral("uma porcentagem de aumento"));
                if (lido.valor) aumento = *lido.valor;
                if (lido.valor || lido.vazio) break;
                resposta = resposta.trimmed();
                ui::aviso(lido.recusa);
            }
            if (ligado) ProcessaMsg();
        }
        // 2. Items load only on the sale tab.
        if (abaNFe) continue;

        TContextoItem& ctx = contextoItem();
        TRegrasItem regras(ctx);
        // 3.
        const QString codigo = l.cdProduto.trimmed();
        // The digits the column holds (15 significant), rounded once at the
        // shift's places as a typed quantity is: never first through the
        // double at three places (1,2345 is not 1,234).
        const QString quantidade = regras.retornarQuantidadeFormatada(floatParaTexto(l.nrQtd));

        // 4.
        const TPrecoItemPrevenda precoItem = precoDoItemDaPrevenda(l, ordemServico);
        if (precoItem.semColunaDescontoItem)
            avisar(QStringLiteral("Para resolver esse problema, feche esse KELV100, e abra o EMISSOR versão "
                                  "1.0.0.451 ou superior. Feito esse primeiro passo, pode abrir o KELV100 que ele "
                                  "voltará a funcionar."),
                   ui::Icone::Informacao);
        const Currency preco = precoItem.preco;
        const bool comDesconto = precoItem.comDesconto;
        const Currency valorDesconto = precoItem.valorDesconto;
        QString textoPreco = regras.retornarPrecoFormatado(preco.formatar(4));
        const Currency comAumento = Currency::produtoArredondado(
            decimal::moedaDigitada(textoPreco).value_or(Currency()), Currency::deBruto(100 * Currency::ESCALA) + aumento,
            100, 4);
        textoPreco = regras.retornarPrecoFormatado(comAumento.formatar(4));

        // 5.
        const QString entrega = l.id_Entrega + QStringLiteral(" | ") + l.localEntrega;

        // 6. A product not found refuses the pre-sale (the caller takes back
        //    what was loaded): a row left out would sell the pre-sale short
        //    while its total and its sold mark keep the row.
        if (selecionarProduto(codigo, TIPOS_ITEM_PREVENDA, porCodigoProduto, QStringLiteral("S")).isEmpty() ||
            !ADOSPQryProduto().produto()) {
            avisar(recusaDaLinhaDaPrevenda(numeroDaPrevendaNaTela(l.nrOrcamento), i + 1, codigo,
                                           motivoDoProdutoDaPrevendaSemCadastro()));
            return false;
        }
        const TLinhaProduto produto = *ADOSPQryProduto().produto();
        ctx.produto = &produto;

        // 7. and 8.
        const TUnidadeQuantidadePrevenda convertida = unidadeEQuantidadeDaPrevenda(
            isNFC, perfil.unidadeConvertidaDaPrevenda, produto.dsUnidade, quantidade, l.dsMetragem, l.nrQtd,
            l.nrFatorConversao,
            [&regras](double q) { return regras.retornarQuantidadeFormatada(floatParaTexto(q)); });
        const QString& unidade = convertida.unidade;
        const QString descricao = !l.dsServico.trimmed().isEmpty() && perfil.servicoNaDescricaoDaPrevenda
                                      ? l.dsServico.toUpper()
                                      : produto.dsprodutonota;
        // 9.
        // The CST in the form the sale tab stores it (as the typed item and the
        // imported order do), so that the CFOP decided from it matches the
        // item's CST.
        const QString cst = converterCstParaNFCe(produto.cstICMS, isNFC);
        const QString ncm = produto.NCM;
        QString cfop = l.dsCFOP.trimmed();
        if (cfop.size() != 4) TCfopItem(ctx).definirCfopItem(cst, cfop);
        if (cfop.trimmed().size() != 4) solicitarCfopItem(codigo, descricao, cst, cfop);
        ctx.produto = &produto;
        // 10.
        if (grade == sgProdutosC) edtCaixaLivreC->setText(descricao);
        // 11.
        if (!isNFC) lerOpcoesDocumento();
        if (propoeComissaoDoGrupoNaPrevenda(isNFC, tipoAtividade, perfil.comissaoPorItem, opcoesDocumento_.natureza))
            EdtComissao->setText(solicitarAliquotaComissao(
                formatarFloat(getComissaoGrupo(produto.cdGrupo), QStringLiteral("0.00")),
                codigo + QLatin1Char('-') + descricao));

        // 12.
        bool recusado = false;
        if (regras.tratarProdutoComposto(codigo, quantidade, textoPreco, true, false, entrega, &recusado)) {
            ctx.produto = nullptr;
            if (recusado) return false;
            continue;
        }
        ctx.produto = &produto;
        const bool ok = setDadosItem(codigo, descricao, unidade, quantidade, textoPreco, cst, ncm, cfop, l.nrLote,
                                     convertida.quantidade, true, l.numeroItemPedido, comDesconto, valorDesconto, entrega);
        ctx.produto = nullptr;
        if (!ok) return false;
        if (listaDeItensNF && !listaDeItensNF->isEmpty())
            listaDeItensNF->Items(listaDeItensNF->Count() - 1)->_precoOriginal =
                mostrarDescontoItemPrevenda ? Currency() : l.vlDesconto;
    }
    // 13.
    if (listaDePrevendaEstaVazia()) return false;
    TPrevenda* ultima = listaDePrevendas->Items(listaDePrevendas->Count() - 1);
    if (!ultima->_valor.eZero()) return true;
    listaDePrevendas->Remove(ultima);
    return false;
}

TPrecoItemPrevenda TPrincipal::precoDoItemDaPrevenda(const TLinhaOrcamento& l, bool ordemServico) {
    TLinhaItemPrevenda linha;
    linha.nrQtd = l.nrQtd;
    linha.vlPreco = l.vlPreco;
    linha.vlDesconto = l.vlDesconto;
    linha.valorDesconto = l.valorDesconto;
    linha.descontoItem = l.descontoItem;
    const QString codigo = l.cdProduto.trimmed();
    return ::precoDoItemDaPrevenda(linha, ordemServico, ordemServico && prevendaTemDescontoItens(l.nrOrcamento),
                                   mostrarDescontoDadoNaPrevenda, mostrarDescontoItemPrevenda,
                                   [this, &codigo] { return produtoEstaEmPromocao(codigo); });
}

// --- the search --------------------------------------------------------------------------------

void TPrincipal::abrirConsultaPrevenda() {
    auto* consulta = new TConsulta_prevenca(*this, this);
    consulta->tipoConsulta = TTipoConsulta::prevenda;
    if (perfil.consultaPrevendaEmTodas) consulta->rgData->setItemIndex(2);
    try {
        consulta->exec();
    } catch (const std::exception& e) {
        avisar(mensagemDe(e), ui::Icone::Erro);
    }
    delete consulta;
    if (pgcNFC->currentWidget() == tsNFC && focoNoEditPreVenda && edtPrevendaC->isEnabled()) edtPrevendaC->setFocus();
}

TConsulta_prevenca* TPrincipal::consultaPrevendaAberta() const {
    return Consulta_prevenca && Consulta_prevenca->isVisible() ? Consulta_prevenca : nullptr;
}

// --- orders and coupons ------------------------------------------------------------------------

bool TPrincipal::carregarPedidoCupomFiscalSelecionado(const QString& numero, int tipo, const QString& dataEmissao,
                                                      int codigoPessoa) {
    const bool abaVenda = pgcNFC->currentIndex() == 0;
    IDestinatarioImportacao* formulario = destinatarioImportacao;
    const int tipoLancamento = formulario ? formulario->tipoLancamento() : tipo;
    const auto recusar = [&] {
        if (abaVenda) {
            edtPrevendaC->setFocus();
            edtPrevendaC->clear();
        } else if (formulario) {
            formulario->limparLancamento();
        }
        return false;
    };

    // An order on the sale tab reaches the mirror only once imported whole.
    struct ImportacaoDoPedido {
        bool& emCurso;
        ~ImportacaoDoPedido() { emCurso = false; }
    } importacao{pedidoEmImportacao};
    const bool pedidoNoEspelho = abaVenda && (tipo == 1 || tipo == 3);

    // What one import added goes again when it is refused.
    MarcaDaCarga marca;
    marca.itens = listaDeItensNF ? listaDeItensNF->Count() : 0;
    QTableWidget* grade = abaVenda ? sgProdutosC : sgProdutosE;
    marca.linhasDaGrade = grade->rowCount();
    const auto desfazerItens = [&] {
        if (listaDeItensNF)
            while (listaDeItensNF->Count() > marca.itens) listaDeItensNF->Delete(listaDeItensNF->Count() - 1);
        if (grade->rowCount() > marca.linhasDaGrade) {
            grade->setRowCount(std::max(marca.linhasDaGrade, 2));
            for (int c = 0; c < grade->columnCount(); ++c) delete grade->takeItem(grade->rowCount() - 1, c);
        }
        calcularTotaisNF(totaisNF ? totaisNF->_pDesconto : 0);
        gravarEspelhoVenda();
        if (abaVenda && listaDeItensEstaVazia()) caixaLivre(true);
    };

    try {
        // 1. to 4.
        TFiltroLancamentoImportado filtro;
        filtro.abaVenda = abaVenda;
        filtro.tipoLancamento = tipoLancamento;
        filtro.natureza = formulario ? formulario->natureza() : 0;
        int pessoaDoFiltro = codigoPessoa;
        if (abaVenda) {
            // A second order on the sale tab belongs to the recipient already chosen.
            filtro.comPessoa = !listaDePedidosEstaVazia();
            if (filtro.comPessoa && dest) pessoaDoFiltro = dest->_CODIGO.trimmed().toInt();
        } else {
            filtro.comPessoa = (tipoLancamento == 0 && !listaDeCuponsEstaVazia()) ||
                               ((tipoLancamento == 1 || tipoLancamento == 3) && !listaDePedidosEstaVazia());
        }
        filtro.comData = !dataEmissao.trimmed().isEmpty();
        // The order's lines as kept for the store's check, read before the
        // lines shown: a change in between is then seen as one.
        const QMap<int, QString> linhasLidas =
            tipo == 1 || tipo == 3 ? linhasDosPedidos(DModulo->Conexao, numero) : QMap<int, QString>();
        QString recusaDePessoas;
        const QList<TLinhaLancamento> linhas =
            linhasDeUmaPessoa(lerLancamentoImportado(DModulo->Conexao, filtro, numero, pessoaDoFiltro, dataEmissao),
                              dest ? dest->_CODIGO.trimmed().toInt() : 0, numero, recusaDePessoas);
        if (!recusaDePessoas.isEmpty()) {
            avisar(recusaDePessoas);
            return recusar();
        }

        // 5.
        if (linhas.isEmpty()) {
            QString texto = QStringLiteral("Pedido não encontrado");
            if (!abaVenda) {
                switch (tipoLancamento) {
                case 0: texto = QStringLiteral("Cupom Fiscal / NFC-e não encontrado."); break;
                case 1: texto = QStringLiteral("Pedido ou Ordem de Serviço (somente peças) não encontrado."); break;
                case 2: texto = QStringLiteral("Lançamento não encontrado."); break;
                default: texto = QStringLiteral("Ordem de Serviço (somente serviços) não encontrada."); break;
                }
            }
            avisar(texto);
            return recusar();
        }
        const TLinhaLancamento& primeira = linhas.first();
        // An order of goods a stored sale already sold is not sold again.
        if (tipo == 1) {
            const QString venda = vendaDoPedido(DModulo->Conexao, numero, primeira.cdPessoa);
            if (!venda.isEmpty()) {
                avisar(mensagemPedidoJaVendido(numero, venda));
                return recusar();
            }
        }

        // 6. The seller; a person missing from Pessoa is told.
        const int pessoa = primeira.cdPessoa;
        int vendedor = primeira.cdVendedor;
        if (vendedor <= 0) {
            bool ok = false;
            vendedor = buscarClientePeloCodigo(DModulo->Conexao, pessoa).section(QLatin1Char('|'), 0, 0).trimmed().toInt(&ok);
            if (!ok) {
                avisar(QStringLiteral("A pessoa %1 deste lançamento não está cadastrada.").arg(pessoa));
                return recusar();
            }
        }

        // 7. The recipient.
        if (dest) {
            if (dest->_CODIGO.trimmed() != QString::number(pessoa)) {
                avisar(QStringLiteral("O cliente selecionado nesta NF, difere do cliente desta prévenda ou O.S.!"));
                return recusar();
            }
        } else if (isNFC) {
            if (!subirTelaDestinatario(pessoa, vendedor, Currency()) || !dest) return false;
        } else {
            if (!getDadosPessoaNFE(pessoa, vendedor)) return false;
        }

        // 8. The record. Value plus discount 0 has no percentage: refused.
        // The items' sum: every exact quantity x unit price added up, rounded
        // once to four decimals (halves away from zero).
        Currency somaItens;
        {
            __int128 soma = 0;   // in ten-thousandths of a ten-thousandth
            const QString flag = tipoLancamento == 3 ? QStringLiteral("S") : QStringLiteral("C");
            for (const TLinhaLancamento& l : linhas)
                if (l.dsFlag == flag)
                    soma += static_cast<__int128>(Currency::deDouble(l.nrQtd).bruto()) * l.vlUnitario_Bruto.bruto();
            const __int128 escala = Currency::ESCALA;
            __int128 inteiro = soma / escala;
            const __int128 resto = soma % escala;
            if ((resto < 0 ? -resto : resto) * 2 >= escala) inteiro += soma < 0 ? -1 : 1;
            somaItens = Currency::deBruto(static_cast<std::int64_t>(inteiro));
        }
        const auto percentual = [&]() -> Currency {
            const long double base = primeira.vlDesconto.paraExtended() + primeira.valor.paraExtended();
            return Currency::deExtended(primeira.vlDesconto.paraExtended() / base * 100);
        };
        const bool semValor = (primeira.vlDesconto + primeira.valor).eZero();
        if (tipo == 1 || tipo == 3) {
            if (TPedido::retornarPedido(numero, listaDePedidos.get())) return false;
            if (semValor) {
                avisar(QStringLiteral("O lançamento %1 não tem valor: não pode ser importado.").arg(numero));
                return recusar();
            }
            pedidoEmImportacao = pedidoNoEspelho;
            auto pedido = TPedido::Novo();
            pedido->_numero = numero;
            pedido->_codigoPessoa = pessoa;
            pedido->_vSomaItens = somaItens;
            pedido->_valor = primeira.valor;
            pedido->_vDesconto = primeira.vlDesconto;
            pedido->_pDesconto = percentual();
            pedido->_status = primeira.dsStatus;
            pedido->_observacao = primeira.dsObs;
            pedido->_prevendasAntes = listaDePrevendas ? listaDePrevendas->Count() : 0;
            pedido->_linhasLidas = linhasLidas.value(pessoa);
            garantirLista(listaDePedidos).Add(std::move(pedido));
            if (!isNFC && listaDePedidos->Count() > 1) CkbFatura->setChecked(false);
            (abaVenda ? lblExcluirItemC : lblExcluirItemE)->setEnabled(false);
            alterarCfopQuandise = false;
            if (perfil.perguntarCfop5106) {
                const bool intraestadual = dest && dest->_UF == vEstado;
                alterarCfopQuandise = ui::pergunta(
                    intraestadual ? QStringLiteral("Deseja alterar o CFOP dos itens com CST de ICMS = 00 para 5106?")
                                  : QStringLiteral("Deseja alterar o CFOP dos itens com CST de ICMS = 00 para 6106?"));
            }
        } else if (tipo == 2 && !abaVenda && formulario) {
            if (TDevCliente::retornarDevCliente(numero, listaDeDevCliente.get())) return false;
            if (filtro.natureza == 1)
                formulario->subirTelaReferenciamento(pessoa, QStringLiteral("Referenciamento automatico"), numero);
            auto devolucao = TDevCliente::Novo();
            devolucao->_numero = numero;
            devolucao->_codigoPessoa = pessoa;
            devolucao->_valor = primeira.valor;
            devolucao->_status = primeira.dsStatus;
            garantirLista(listaDeDevCliente).Add(std::move(devolucao));
            lblExcluirItemE->setEnabled(false);
        } else if (tipo == 0) {
            if (TCupomFiscal::retornarCupomFiscal(numero, listaDeCupons.get())) return false;
            if (semValor) {
                avisar(QStringLiteral("O lançamento %1 não tem valor: não pode ser importado.").arg(numero));
                return recusar();
            }
            auto cupom = TCupomFiscal::Novo();
            cupom->_numero = numero;
            cupom->_codigoCliente = pessoa;
            cupom->_vSomaItens = somaItens;
            cupom->_valor = primeira.valor;
            cupom->_vDesconto = primeira.vlDesconto;
            cupom->_pDesconto = percentual();
            cupom->_chaveAcessoNFCe = primeira.nrChvAcesso;
            garantirLista(listaDeCupons).Add(std::move(cupom));
            lblExcluirItemE->setEnabled(false);
        }

        // 9. The items; a refusal takes back the items and the record.
        if (!carregarItensPedidoCupom(grade, linhas, tipo)) {
            desfazerItens();
            if (tipo == 1 || tipo == 3) {
                if (TPedido* p = TPedido::retornarPedido(numero, listaDePedidos.get())) listaDePedidos->Remove(p);
            } else if (tipo == 0) {
                if (TCupomFiscal* c = TCupomFiscal::retornarCupomFiscal(numero, listaDeCupons.get()))
                    listaDeCupons->Remove(c);
            }
            if (listaDePedidosEstaVazia() && listaDeCuponsEstaVazia()) (abaVenda ? lblExcluirItemC : lblExcluirItemE)->setEnabled(true);
            return recusar();
        }

        // 10.
        if (listaDeDevCliente && !listaDeDevCliente->isEmpty())
            calcularTotaisNF(0);
        else
            calcularDescontoPrevendaPedido();
        // 11. The order in the mirror: its line first, then its lines marked
        //     as the order's (the restore imports it again).
        if (pedidoNoEspelho) {
            if (listaDeItensNF)
                for (int k = marca.itens; k < listaDeItensNF->Count(); ++k) listaDeItensNF->Items(k)->_itemDePedido = true;
            pedidoEmImportacao = false;
            try {
                preencherEspelhoNFDestinatario();
                gravarEspelhoVenda();
            } catch (const std::exception&) {
                // The sale goes on; only its copy on disk is behind.
                avisarFalhaNaTela(
                    QStringLiteral("A cópia da venda em disco não pôde ser atualizada; a venda segue na tela."));
            }
        }
        return true;
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Não foi possível importar o lançamento %1. Motivo: %2").arg(numero, mensagemDe(e)),
               ui::Icone::Erro);
        return recusar();
    }
}

bool TPrincipal::carregarItensPedidoCupom(QTableWidget* grade, const QList<TLinhaLancamento>& linhas, int tipo) {
    for (const TLinhaLancamento& l : linhas) {
        TContextoItem& ctx = contextoItem();
        TRegrasItem regras(ctx);
        // 1. and 2.
        const QString codigo = l.cdProduto.trimmed();
        // The digits the column holds (15 significant), rounded once at the
        // shift's places as a typed quantity is: never first through the
        // double at three places (1,2345 is not 1,234).
        const QString quantidade = regras.retornarQuantidadeFormatada(floatParaTexto(l.nrQtd));
        const Currency preco =
            listaDePrevendaEstaVazia() || mostrarDescontoItemPrevenda ? l.vlUnitario_Bruto : l.vlUnitario;
        const QString textoPreco = regras.retornarPrecoFormatado(preco.formatar(4));
        // 3.
        if (selecionarProduto(codigo, QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99"), porCodigoProduto,
                              QStringLiteral("S"))
                .isEmpty() ||
            !ADOSPQryProduto().produto())
            throw Excecao(QStringLiteral("Produto não encontrado: ") + codigo);
        const TLinhaProduto produto = *ADOSPQryProduto().produto();
        ctx.produto = &produto;
        const QString unidade = produto.dsUnidade;
        const QString cst = converterCstParaNFCe(produto.cstICMS, isNFC);
        // 4.
        const QString descricao = !l.dsServico.trimmed().isEmpty() && (perfil.servicoNosItens || perfil.textoDeServico)
                                      ? l.dsServico.toUpper()
                                      : produto.dsprodutonota;
        // 6. and 7.
        const QString ncm = produto.NCM;
        QString cfop;
        if (pgcNFC->currentIndex() == 0) {
            cfop = produto.dsCFOPD;
            if (cfop.trimmed().size() != 4) TCfopItem(ctx).definirCfopItem(cst, cfop);
        } else {
            cfop = EdtCFOP->text();
            const int natureza = destinatarioImportacao ? destinatarioImportacao->natureza() : 0;
            if (cfop.trimmed().size() != 4 && (natureza == 0 || natureza == 10)) TCfopItem(ctx).definirCfopItem(cst, cfop);
            if (natureza == 1) TCfopItem(ctx).definirCfopDevolucaoCliente(cst, cfop);
        }
        ctx.produto = &produto;
        // 8.
        if (grade == sgProdutosC) edtCaixaLivreC->setText(descricao);
        // 11.
        if (!isNFC) lerOpcoesDocumento();
        if (propoeComissaoDoGrupoNaPrevenda(isNFC, tipoAtividade, perfil.comissaoPorItem, opcoesDocumento_.natureza))
            EdtComissao->setText(solicitarAliquotaComissao(
                formatarFloat(getComissaoGrupo(produto.cdGrupo), QStringLiteral("0.00")),
                codigo + QLatin1Char('-') + descricao));
        // 9.
        bool recusado = false;
        if (regras.tratarProdutoComposto(codigo, quantidade, textoPreco, false, false, QString(), &recusado)) {
            ctx.produto = nullptr;
            if (recusado) return false;
            continue;
        }
        ctx.produto = &produto;
        const bool ok = setDadosItem(codigo, descricao, unidade, quantidade, textoPreco, cst, ncm, cfop, QString(),
                                     QStringLiteral("0,00"), false, QString(), true, Currency(), QString());
        ctx.produto = nullptr;
        if (!ok) return false;
    }
    if (tipo == 2) return !linhas.isEmpty();
    if (tipo == 0) {
        if (listaDeCuponsEstaVazia()) return false;
        TCupomFiscal* ultimo = listaDeCupons->Items(listaDeCupons->Count() - 1);
        if (!ultimo->_valor.eZero()) return true;
        listaDeCupons->Remove(ultimo);
        return false;
    }
    if (listaDePedidosEstaVazia()) return false;
    TPedido* ultimo = listaDePedidos->Items(listaDePedidos->Count() - 1);
    if (!ultimo->_valor.eZero()) return true;
    listaDePedidos->Remove(ultimo);
    return false;
}
