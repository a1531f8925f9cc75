// The sale screen's mirror files (EspelhoKE.txt, EspelhoKEDest.txt) and the
// NF-e saved on this computer (temp_NF.txt). Line format: sale/store/EspelhoVenda.h.

#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DAOPremio.h"
#include "core/EscritaEmDuvida.h"
#include "core/DataModulo.h"
#include "core/NEGCliente.h"
#include "core/Funcoes.h"
#include "customers/FrmNotaCidada.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/Excecao.h"
#include "platform/fs/Arquivos.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CfopItem.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/item/CstItem.h"
#include "fiscal/item/RegrasItem.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <optional>
#include <QtDebug>

namespace {

// The replay's steps on the sale screen itself (used while no other
// implementation is installed in telaEspelho).
class TTelaEspelhoPrincipal : public ITelaEspelho {
public:
    explicit TTelaEspelhoPrincipal(TPrincipal& p) : p_(p) {}

    // The recipient form's choices, as its controls hold them.
    bool opcoesDestinatarioNFe(TOpcoesDestinatarioNFe& o) override {
        TFrmDestinatario* f = FrmDestinatario;
        if (!f) return false;
        o.tipoLancamento = f->tipoLancamento();
        o.natureza = f->natureza();
        o.indicadorPresenca = f->cbxIndPresenca->currentIndex();
        o.tipoFrete = f->indiceFrete();
        o.valorFrete = f->EdtVlFrete->text();
        o.transportadora = f->CbxTransp->currentText();
        return true;
    }

    void restaurarDestinatario(const TLinhaEspelhoDestinatario& l) override {
        const int codigo = textoParaInteiro(l.codigo);
        p_.PegaVencimento(codigo);
        p_.precoDeVarejo = TFrmNotaCidada::getTipoPreco(codigo);
        // The mirror keeps the recipient's name as shown ("<code>-<name>");
        // getDestinatario puts the code in front again, so it goes first.
        QString nome = l.nome;
        const QString prefixo = QString::number(codigo) + QLatin1Char('-');
        if (codigo > 0 && nome.startsWith(prefixo)) nome = nome.mid(prefixo.size());
        if (std::unique_ptr<TDestinatario2G> d = p_.getDestinatario(codigo, l.cpfCnpj, nome, l.codigoVendedor, {}))
            p_.dest = std::move(d);
    }

    // The pre-sale this till held when it stopped is loaded again and
    // claimed again as its own (freeing it first would drop a claim another
    // till made meanwhile).
    void recarregarPrevenda(int numero) override {
        if (!p_.carregarPrevendaSelecionada(numero, true))
            throw Excecao(QStringLiteral("A pré-venda %1 não pôde ser carregada novamente.").arg(numero));
    }

    void manterLinhasLidasDaPrevenda(int numero, const QString& linhasLidas) override {
        if (TPrevenda* prevenda = TPrevenda::retornarPrevenda(QString::number(numero), p_.listaDePrevendas.get()))
            prevenda->_linhasLidas = linhasLidas;
    }

    void restaurarComanda(const QList<int>& mesas) override {
        p_.vendaComCamanda = true;
        p_.listaDeMesas = std::make_unique<QList<int>>(mesas);
    }

    void recarregarPrevendaDeComanda(int numero) override {
        recarregarPrevenda(numero);
        if (TPrevenda* prevenda = TPrevenda::retornarPrevenda(QString::number(numero), p_.listaDePrevendas.get()))
            prevenda->_isComanda = true;
    }

    // The order imported again as the operator imported it (the person of
    // the mirror: the recipient that came back is the order's).
    void reimportarPedido(const TLinhaEspelhoPedido& pedido) override {
        if (!p_.carregarPedidoCupomFiscalSelecionado(pedido.numero, 1, QString(), pedido.codigoPessoa))
            throw Excecao(QStringLiteral("não pôde ser importado novamente"));
    }

    void restaurarEdicoesDosPedidos(const QList<TLinhaEspelhoItem>& linhas) override {
        for (const auto& [numero, edicao] : edicoesDosItensDePedido(p_.listaDeItensNF.get(), linhas))
            if (TItemNF* item = TItemNF::retonrarItemNF(numero, p_.listaDeItensNF.get()))
                p_.restaurarEdicaoDoItem(*item, edicao);
    }

    void cancelarItensDePrevendaForaDoEspelho(const QList<TLinhaEspelhoItem>& linhas) override {
        for (const auto& [numero, edicao] : edicoesDosItensDePrevenda(p_.listaDeItensNF.get(), linhas))
            if (TItemNF* item = TItemNF::retonrarItemNF(numero, p_.listaDeItensNF.get()))
                p_.restaurarEdicaoDoItem(*item, edicao);
        for (int numero : itensDePrevendaForaDoEspelho(p_.listaDeItensNF.get(), linhas)) p_.retirarLinhaDaVenda(numero);
    }

    void reentrarItem(const TLinhaEspelhoItem& l) override {
        TContextoItem& ctx = p_.contextoItem();
        TRegrasItem regras(ctx);
        const QString quantidade = regras.retornarQuantidadeFormatada(l.quantidade);
        // The price as the line held it (the mirror writes every digit): a
        // kit's component or a price lowered to more decimals than the
        // screen shows comes back whole, not cut to the shown decimals.
        const QString& preco = l.preco;
        if (p_.selecionarProduto(l.codigo, tiposItemTodos(), porCodigoProduto, QStringLiteral("S")).isEmpty() ||
            !p_.ADOSPQryProduto().produto())
            throw Excecao(QStringLiteral("Produto não encontrado: ") + l.codigo);
        // A copy: the look-up's row changes under a kit's components.
        const TLinhaProduto produto = *p_.ADOSPQryProduto().produto();
        ctx.produto = &produto;
        const QString cst = converterCstParaNFCe(produto.cstICMS, true);
        QString cfop;
        TCfopItem(ctx).definirCfopItem(cst, cfop);
        QString ncm = produto.NCM;
        ncm.remove(QLatin1Char('.'));
        // The item construction reads the row in use.
        p_.lotesDoItemRestaurado = &l.lotes;
        const int antes = p_.listaDeItensNF ? p_.listaDeItensNF->Count() : 0;
        // Only while the line itself is re-entered: its price is the one it
        // had (the agreement's gross price), not a price of the catalogue.
        ctx.venda.reentradaDoEspelho = true;
        try {
            p_.setDadosItem(l.codigo, produto.dsprodutonota, produto.dsUnidade,
                            regras.retornarQuantidadeFormatada(quantidade), preco, cst, ncm, cfop, QString(),
                            QStringLiteral("0,00"), false, QString(), !p_.linhaEstaEmPromocao(produto), Currency(),
                            QString());
        } catch (...) {
            ctx.produto = nullptr;
            p_.lotesDoItemRestaurado = nullptr;
            ctx.venda.reentradaDoEspelho = false;
            throw;
        }
        ctx.produto = nullptr;
        p_.lotesDoItemRestaurado = nullptr;
        ctx.venda.reentradaDoEspelho = false;
        TItemNF* novo = p_.listaDeItensNF && p_.listaDeItensNF->Count() > antes
                            ? p_.listaDeItensNF->Items(p_.listaDeItensNF->Count() - 1)
                            : nullptr;
        // The prize's line is the prize's again (its price came as it was).
        if (l.premio && novo) novo->_itemFidelidade = true;
        // The original price the line had (Ctrl+F10 sets it): what the store
        // weighs the header's discount against.
        if (l.precoOriginal && novo) novo->_precoOriginal = *l.precoOriginal;
        // What the item editor had written, over the product's own values.
        if (l.edicao && novo) p_.restaurarEdicaoDoItem(*novo, *l.edicao);
    }

    void restaurarPremio(int idPremio) override {
        if (!p_.dest) return;
        const int codigo = textoParaInteiro(p_.dest->_CODIGO.trimmed());
        std::unique_ptr<TCliente> cliente = TNEGCliente::getCliente(codigo, false);
        if (!cliente) throw Excecao(QStringLiteral("o cliente %1 não foi encontrado").arg(codigo));
        cliente->setTioPremioFidelizacao(p_.contextoItem().aNotaIsServico() ? 1 : 2);
        std::unique_ptr<TPremio> premio = TDaoPremio::getPremio(idPremio, p_.perfil);
        if (!premio || premio->idPremio() != idPremio)
            throw Excecao(QStringLiteral("o prêmio não foi encontrado"));
        bool linhaDoPremio = false;
        if (p_.listaDeItensNF)
            for (const TItemNF* i : *p_.listaDeItensNF) linhaDoPremio = linhaDoPremio || i->_itemFidelidade;
        // A product prize is its line: without it there is no prize to use.
        if (premio->produto() && !linhaDoPremio) return;
        p_.clienteSelecionado = std::move(cliente);
        p_.premioFidelidade = std::move(premio);
    }

    void restaurarKits(const QList<TLinhaEspelhoKit>& kits) override {
        auto lista = std::make_unique<TLista<TProdutoComposto>>();
        for (const TLinhaEspelhoKit& k : kits) {
            auto kit = TProdutoComposto::Novo();
            kit->_codigo = k.codigo;
            kit->_quantidade = k.quantidade;
            kit->_precoTotal = k.precoTotal;
            lista->Add(std::move(kit));
        }
        p_.listaDeProdutosCompostos = std::move(lista);
    }

    void restaurarAtacado() override { p_.precoDeVarejo = false; }
    void restaurarVarejo() override { p_.precoDeVarejo = true; }

    void restaurarDescontoDoPagamento(Currency percentual) override {
        p_.aplicarPercentualDoPagamento(percentual);
        p_.percentualDoPagamento = p_.percentualDoPagamentoNosItens;
    }

private:
    TPrincipal& p_;
};

// The payment discount's line of the recipient file, with the release still
// waiting for the sale's number after it (who released the discount, and
// when): a stop before the sale is stored must not lose it. A program that
// kept no release reads the first two fields only.
QString linhaDoDescontoComLiberacao(const TPrincipal& p) {
    QString linha = linhaEspelhoDesconto(p.percentualDoPagamento);
    if (p.registroDeEventos.logEvento)
        linha += QLatin1Char('|') + montarLinhaEspelho(camposDoEventoAdiado(*p.registroDeEventos.logEvento));
    return linha;
}

// The release kept beside the payment discount of the mirror's recipient
// file, for the discount that came back with the sale; none when the line
// has none (an older file) or cannot be read.
std::optional<TLogEvento> liberacaoDoDescontoNoEspelho(const QString& destinatario) {
    QStringList linhas;
    try {
        linhas = lerLinhasAteVazia(destinatario);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Liberação do desconto não lida do espelho:" << mensagemDe(e);
        return std::nullopt;
    }
    for (const QString& l : linhas) {
        if (campoEspelho(l, 1) != marcaDescontoEspelho()) continue;
        QStringList campos;
        for (int n = 3; n <= 7; ++n) campos << campoEspelho(l, n);
        return eventoAdiadoDosCampos(campos);
    }
    return std::nullopt;
}

// A service note of the NF-e tab (launch types 3, 5 and 6).
bool notaDeServico(const TPrincipal& p, ITelaEspelho& tela) {
    if (p.isNFC) return false;
    TOpcoesDestinatarioNFe opcoes;
    if (!tela.opcoesDestinatarioNFe(opcoes)) return false;
    const int tipo = opcoes.tipoLancamento;
    return tipo == 3 || tipo == 5 || tipo == 6;
}

// Clears the replay flag however the replay ends.
class ReplayEmCurso {
public:
    explicit ReplayEmCurso(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReplayEmCurso() { flag_ = false; }
    ReplayEmCurso(const ReplayEmCurso&) = delete;
    ReplayEmCurso& operator=(const ReplayEmCurso&) = delete;

private:
    bool& flag_;
};

// The steps after the commit of a sale the login found stored (its
// event-log row, its receipt, the drawer), once; the operator's message.
QString concluirVendaGravadaNoLogin(TPrincipal& p, const TMarcaVendaGravada& marca) {
    TEmpresaReimpressao empresa;
    empresa.nome = p.vEmpresa;
    empresa.endereco = p.enderecoEmitente;
    empresa.descricaoLonga = p.perfil.comprovanteDescricao60Colunas;
    TPassosVendaGravadaNaImpressora passos(p.impressaoComprovantes(), empresa, p.tempoLimiteImpressora);
    return concluirVendaAchadaGravada(DModulo->Conexao, p.registroDeEventos, marca, passos,
                                      [&p](const TMarcaVendaGravada& m) { p.gravarMarcaDaVenda(m); });
}

// The old mirror files could not be set aside (`motivo`).
QString mensagemEspelhoPorSeparar(const QString& motivo) {
    return QStringLiteral("O espelho da venda anterior não pôde ser guardado (%1). Nenhum item novo entra na venda até "
                          "que a pasta do programa permita guardá-lo: verifique a pasta e tente novamente.")
        .arg(motivo);
}

bool apagarSeExistir(const QString& caminho) {
    if (!QFileInfo::exists(caminho)) return true;
    if (QFile::remove(caminho)) return true;
    qWarning().noquote() << "Não foi possível apagar" << caminho;
    return false;
}

} // namespace

QString TPrincipal::caminhoEspelhoItens() { return acharArquivo(pastaAtual(), nomeEspelhoItens()); }
QString TPrincipal::caminhoEspelhoDestinatario() { return acharArquivo(pastaAtual(), nomeEspelhoDestinatario()); }
QString TPrincipal::caminhoEspelhoGravado() { return acharArquivo(pastaAtual(), nomeEspelhoGravado()); }
QString TPrincipal::caminhoNFeLocal() { return caminhoNaInstalacao(nomeNFeLocal()); }

void TPrincipal::gravarEspelhoVenda(const TItemNF* item) {
    if (replayDoEspelhoEmCurso || pedidoEmImportacao || vendaForaDoEspelho()) return;
    if (!espelhoDosItens_) espelhoDosItens_ = std::make_shared<TArquivoDeLinhas>();
    // The recipient file written for this sale follows its kits and its
    // table: a kit read or the switch to wholesale comes with an item line.
    // Its failure loses no line: the sale goes on and the next line tries
    // again.
    const auto destinatarioEmDia = [this] {
        if (!dest || !QFileInfo::exists(caminhoEspelhoDestinatario())) return;
        try {
            if (linhasKitsETabelaDoEspelho(false) == kitsETabelaNoEspelho_) return;
            preencherEspelhoNFDestinatario();
        } catch (const std::exception& e) {
            principal_interno::avisarFalhaNaTela(
                QStringLiteral("A cópia da venda em disco não pôde ser atualizada; a venda segue na tela.\rMotivo: ") +
                mensagemDe(e));
        }
    };
    if (item) {
        espelhoDosItens_->acrescentar(pastaAtual(), nomeEspelhoItens(),
                                      linhaEspelhoItem(item->_numeroItem, *item,
                                                       itensEditados_.contains(item->_numeroItem)));
        destinatarioEmDia();
        return;
    }
    espelhoDosItens_->fechar();
    QStringList linhas;
    if (listaDeItensNF) {
        int numero = 0;
        for (const TItemNF* i : *listaDeItensNF)
            linhas << linhaEspelhoItem(++numero, *i, itensEditados_.contains(i->_numeroItem));
    }
    gravarLinhasSubstituindo(caminhoEspelhoItens(), linhas);
    destinatarioEmDia();
}

void TPrincipal::espelharItemEditado(int numeroItem) {
    itensEditados_.insert(numeroItem);
    try {
        gravarEspelhoVenda();
    } catch (const std::exception& e) {
        principal_interno::avisarFalhaNaTela(
            QStringLiteral("A cópia da venda em disco não pôde ser atualizada; a venda segue na tela.\rMotivo: ") +
            mensagemDe(e));
    }
}

void TPrincipal::restaurarEdicaoDoItem(TItemNF& item, const TEdicaoItemEspelho& edicao) {
    aplicarEdicaoEspelho(item, edicao);
    itensEditados_.insert(item._numeroItem);
    QTableWidget* grid = isNFC ? sgProdutosC : sgProdutosE;
    if (item._numeroItem > 0 && item._numeroItem < grid->rowCount())
        principal_interno::escreverCelula(grid, item._numeroItem, 8, item._CFOP);
}

QStringList TPrincipal::linhasKitsETabelaDoEspelho(bool lerCliente) {
    // The customer's table matters only at retail (wholesale is always
    // written); read once per whole recipient file, not per item line. A
    // read that fails leaves the file as it was written before the retail
    // line existed (the mirror is never stopped by the database).
    bool varejoDoCliente = true;
    if (precoDeVarejo && dest) {
        if (lerCliente || !tabelaDoClienteNoEspelho_ || tabelaDoClienteNoEspelho_->first != dest->_CODIGO) {
            bool varejo = true;
            try {
                varejo = TFrmNotaCidada::getTipoPreco(textoParaInteiro(dest->_CODIGO));
            } catch (const std::exception& e) {
                qWarning().noquote() << "Tabela de preço do cliente não lida para o espelho:" << mensagemDe(e);
            }
            tabelaDoClienteNoEspelho_ = std::pair{dest->_CODIGO, varejo};
        }
        varejoDoCliente = tabelaDoClienteNoEspelho_->second;
    }
    return linhasEspelhoKitsETabela(listaDeProdutosCompostos.get(), precoDeVarejo, varejoDoCliente);
}

void TPrincipal::preencherEspelhoNFDestinatario() {
    TTelaEspelhoPrincipal propria(*this);
    ITelaEspelho& tela = telaEspelho ? *telaEspelho : propria;
    if (replayDoEspelhoEmCurso || pedidoEmImportacao || vendaForaDoEspelho() || notaDeServico(*this, tela)) return;
    // Without a recipient there is no line to write; the file is left alone.
    if (!dest) return;
    QStringList linhas{linhaEspelhoDestinatario(*dest, isNFC, indPres)};
    if (vendaComCamanda) linhas << linhaEspelhoComanda(listaDeMesas ? *listaDeMesas : QList<int>());
    if (listaDePrevendas)
        for (const TPrevenda* p : *listaDePrevendas) linhas << linhaEspelhoPrevenda(*p);
    if (!listaDePrevendaEstaVazia()) linhas << linhaEspelhoItensMarcados();
    if (listaDePedidos)
        for (const TPedido* p : *listaDePedidos) linhas << linhaEspelhoPedido(*p);
    if (premioFidelidade) linhas << linhaEspelhoPremio(premioFidelidade->idPremio());
    const QString desconto = linhaDoDescontoDoEspelho();
    if (!desconto.isEmpty()) linhas << desconto;
    const QStringList kitsETabela = linhasKitsETabelaDoEspelho(true);
    linhas << kitsETabela;
    gravarLinhasSubstituindo(caminhoEspelhoDestinatario(), linhas);
    kitsETabelaNoEspelho_ = kitsETabela;
    descontoNoEspelho_ = desconto;
}

QString TPrincipal::linhaDoDescontoDoEspelho() const {
    return percentualDoPagamento > Currency() ? linhaDoDescontoComLiberacao(*this) : QString();
}

void TPrincipal::marcarEspelhoComoGravado(const TLancamentoReservado& lancamento) {
    // The store's operation goes in the mark too: what settles it later.
    TMarcaVendaGravada marca(lancamento);
    if (gravacaoVenda && gravacaoVenda->marcaReservada() && gravacaoVenda->marcaReservada()->numero == lancamento.numero)
        marca = *gravacaoVenda->marcaReservada();
    gravarMarcaDaVenda(marca);
}

void TPrincipal::gravarMarcaDaVenda(const TMarcaVendaGravada& marca) {
    if (!marcaNoDisco_) marcaNoDisco_ = std::make_shared<TMarcaNoDisco>();
    marcaNoDisco_->gravar(caminhoEspelhoGravado(), marca);
}

bool TPrincipal::descartarEspelhoDeVendaGravada() {
    lancamentoEmDuvidaDoLogin.reset();
    const QString caminho = caminhoEspelhoGravado();
    if (!QFileInfo::exists(caminho)) return false;
    // Without the mirror files (a launch the screen does not mirror: no
    // financial) there is no sale to restore or to discard, but its store is
    // settled all the same and the operator told.
    const bool semEspelho =
        !QFileInfo::exists(caminhoEspelhoItens()) || !QFileInfo::exists(caminhoEspelhoDestinatario());
    std::optional<TMarcaVendaGravada> marca;
    QString ilegivel;
    try {
        marca = lerArquivoMarcaVendaGravada(caminho);
    } catch (const Excecao& e) {
        ilegivel = e.mensagem();
        qWarning().noquote() << "Marca de venda gravada ilegível:" << ilegivel;
    }
    if (!marca && semEspelho) {
        apagarMarcaVendaGravada(caminho);
        apagarEspelhos();
        return false;
    }
    // The old form names no till: it was this one's.
    if (marca && marca->formaAntiga) marca->caixa = principal_interno::inteiroOuZero(numeroDoCaixaECF);
    TSituacaoLancamento situacao = TSituacaoLancamento::NaoGravado;
    if (marca) {
        try {
            situacao = confirmarVenda(DModulo->Conexao, *marca);
        } catch (const std::exception& e) {
            // Nobody can tell yet: the sale is neither restored (it may be
            // stored) nor dropped (it may not be); F2 asks again.
            qWarning().noquote() << "Lançamento da marca de venda não confirmado:" << mensagemDe(e);
            lancamentoEmDuvidaDoLogin = *marca;
            existeVendaPendente = false;
            ui::erro(mensagemConfirmacaoImpossivel(marca->numero), QStringLiteral("Atenção"));
            return true;
        }
    }
    if (semEspelho) {
        const bool gravado = situacao == TSituacaoLancamento::Gravado;
        // The mark goes only after the steps ran.
        const QString texto = gravado ? concluirVendaGravadaNoLogin(*this, *marca) : QString();
        apagarMarcaVendaGravada(caminho);
        // The one file left (its removal failed after the commit) is no sale
        // to restore: left, the next sale's lines would follow its own.
        apagarEspelhos();
        // Not stored: told by what the mark knows of its COMMIT (a stop
        // before it, or its answer lost).
        ui::aviso(gravado ? texto
                          : mensagemEscritaNaoGravada(QStringLiteral("o lançamento ") + marca->numero,
                                                      QStringLiteral("foi gravado"),
                                                      QStringLiteral("Lance-o novamente."), marca->momento),
                  QStringLiteral("Atenção"));
        existeVendaPendente = false;
        return gravado;
    }
    if (situacao == TSituacaoLancamento::NaoGravado) {
        // Not this till's stored sale (not stored at all, or another till's
        // sale under a number this one freed): the sale comes back.
        apagarMarcaVendaGravada(caminho);
        ui::aviso(marca ? QStringLiteral("A venda em aberto não foi gravada (o lançamento %1 não está no banco de "
                                         "dados com os dados desta venda) e será recuperada.")
                              .arg(marca->numero)
                        : QStringLiteral("A marca da venda em aberto não pôde ser lida (%1); a venda será "
                                         "recuperada.")
                              .arg(ilegivel),
                  QStringLiteral("Atenção"));
        return false;
    }
    // The sale is in the database: replaying it would store it twice.
    const QString texto = QStringLiteral("Espelho de venda já gravada descartado");
    qInfo().noquote() << texto << marca->numero;
    SalvarLogEventoAgora(texto, marca->numero, QStringLiteral("KELV100"), Currency(),
                         principal_interno::inteiroOuZero(turno.codigoOperador), QStringLiteral("8"), true, true);
    const QString passos = concluirVendaGravadaNoLogin(*this, *marca);
    apagarEspelhos();
    existeVendaPendente = false;
    ui::aviso(passos, QStringLiteral("Atenção"));
    return true;
}

bool TPrincipal::espelhoAceitaNovoItem() {
    if (replayDoEspelhoEmCurso) return true;
    if (recusarComLancamentoEmDuvida()) return false;
    if (espelhoPorSeparar.isEmpty()) return true;
    // Tried again: the folder may be writable again, the file let go.
    try {
        guardarComData({caminhoEspelhoItens(), caminhoEspelhoDestinatario()}, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        espelhoPorSeparar = mensagemDe(e);
        ui::aviso(mensagemEspelhoPorSeparar(espelhoPorSeparar), QStringLiteral("Atenção"));
        return false;
    }
    espelhoPorSeparar.clear();
    // The sale on screen (what came back of the restore) is mirrored anew.
    try {
        if (!listaDeItensEstaVazia()) gravarEspelhoVenda();
        if (dest) preencherEspelhoNFDestinatario();
    } catch (const std::exception&) {
        // The sale goes on; only its copy on disk is behind.
        principal_interno::avisarFalhaNaTela(
            QStringLiteral("A cópia da venda em disco não pôde ser atualizada; a venda segue na tela."));
    }
    return true;
}

void TPrincipal::restaurarVendaPendente() {
    // What the replay does not claim again of the marks a stop left behind
    // goes back to the other stations (not while a store is in doubt).
    struct MarcasDeixadas {
        TPrincipal& p;
        ~MarcasDeixadas() {
            if (!p.lancamentoEmDuvidaDoLogin) p.liberarMarcasDeixadas();
        }
    } marcas{*this};
    if (descartarEspelhoDeVendaGravada()) return;
    const QString itens = caminhoEspelhoItens();
    const QString destinatario = caminhoEspelhoDestinatario();
    if (tipoAtividade == QLatin1String("H") || !QFileInfo::exists(itens) || !QFileInfo::exists(destinatario)) {
        existeVendaPendente = false;
        return;
    }
    ui::aviso(QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!"),
              QStringLiteral("Atenção"));
    existeVendaPendente = true;

    // existeVendaPendente stays True until the reset; only the replay itself
    // is kept out of the mirror (its items are already there). The ICMS
    // agreement does not read it: it asks only whether the line at hand is a
    // mirror line being re-entered (reentradaDoEspelho, set in reentrarItem),
    // so a pre-sale or an order loaded again and a line read after the
    // restore take the agreement from their own price as at first.
    TResultadoReplay r;
    {
        ReplayEmCurso replay(replayDoEspelhoEmCurso);
        TTelaEspelhoPrincipal propria(*this);
        const auto aoLerDestinatario = [this](const TLinhaEspelhoDestinatario& d) {
            indPres = d.indPres;
            if (!d.isNFC()) {
                existeVendaPendente = false;
                return;
            }
            isNFC = true;
            pgcNFC->setCurrentWidget(tsNFC);
        };
        try {
            r = reproduzirEspelhos(itens, destinatario, telaEspelho ? *telaEspelho : propria, aoLerDestinatario);
        } catch (const std::exception& e) {
            // A file that cannot be read: nothing of it came back.
            r.parada = mensagemDe(e);
        }
    }
    // The supervisor's release of the payment discount, with the discount
    // that came back: recorded with the sale, as before the stop.
    if (percentualDoPagamento > Currency())
        if (const std::optional<TLogEvento> liberacao = liberacaoDoDescontoNoEspelho(destinatario))
            registroDeEventos.restaurarEventoAdiado(*liberacao);
    if (r.inteira()) return;
    separarEspelhoDaRestauracao(r);
}

void TPrincipal::separarEspelhoDaRestauracao(const TResultadoReplay& r) {
    // The files no longer hold the sale on screen: they are set aside, so the
    // next item never lands after another sale's lines, and the mirror starts
    // again from what came back.
    QStringList guardados;
    try {
        guardados = guardarComData({caminhoEspelhoItens(), caminhoEspelhoDestinatario()}, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        // Left in place, the old lines would be followed by the next sale's:
        // no item enters until they can be set aside.
        espelhoPorSeparar = mensagemDe(e);
    }
    const bool algoNaTela = dest || !listaDeItensEstaVazia();
    if (!algoNaTela) existeVendaPendente = false;
    if (espelhoPorSeparar.isEmpty()) {
        if (!listaDeItensEstaVazia()) gravarEspelhoVenda();
        if (dest) preencherEspelhoNFDestinatario();
    }

    // "linha 3" or "linhas 1, 2, 3".
    const auto linhas = [](const QList<int>& numeros) -> QString {
        QStringList t;
        for (int l : numeros) t << QString::number(l);
        return (numeros.size() == 1 ? QStringLiteral("linha ") : QStringLiteral("linhas ")) + t.join(QStringLiteral(", "));
    };
    QStringList texto;
    texto << (r.restaurada ? QStringLiteral("A venda em aberto voltou só em parte.")
                           : QStringLiteral("O espelho da venda em aberto é de uma NF-e: a venda não foi recuperada."));
    texto << (r.linhasRestauradas.isEmpty()
                  ? QStringLiteral("Nenhuma linha do espelho dos itens voltou.")
                  : QStringLiteral("Voltaram do espelho dos itens: %1.").arg(linhas(r.linhasRestauradas)));
    QStringList fora = r.linhasDeixadasDeFora;
    if (!r.parada.isEmpty()) fora << r.parada;
    if (!r.linhasNaoTentadas.isEmpty())
        fora << linhas(r.linhasNaoTentadas) +
                    (!r.restaurada                      ? QString()
                     : r.linhasNaoTentadas.size() == 1 ? QStringLiteral(": não lida depois da parada")
                                                       : QStringLiteral(": não lidas depois da parada"));
    if (!fora.isEmpty()) texto << QStringLiteral("Ficaram de fora:") << fora;
    if (!guardados.isEmpty())
        texto << QStringLiteral("O espelho anterior foi guardado como %1.").arg(guardados.join(QStringLiteral(" e ")));
    if (!espelhoPorSeparar.isEmpty()) texto << mensagemEspelhoPorSeparar(espelhoPorSeparar);
    ui::aviso(texto.join(QStringLiteral("\r")), QStringLiteral("Atenção"));
}

void TPrincipal::apagarEspelhos() {
    // The files of a launch in doubt are what settles it at the next login
    // (an exit included): they stay until it is settled.
    if (!numeroEmDuvida().isEmpty()) return;
    if (espelhoDosItens_) espelhoDosItens_->fechar();
    const bool itens = apagarSeExistir(caminhoEspelhoItens());
    const bool destinatario = apagarSeExistir(caminhoEspelhoDestinatario());
    // The mark stays while a mirror file does: the next login still knows
    // its sale was stored.
    if (itens && destinatario) apagarMarcaVendaGravada(caminhoEspelhoGravado());
}

void TPrincipal::salvarNFeLocal() {
    if (isNFC) {
        ui::aviso(QStringLiteral("Opção disponível somente para NF-e."), QStringLiteral("Atenção"));
        return;
    }
    if (!listaDeItensNF || listaDeItensNF->isEmpty()) {
        ui::aviso(QStringLiteral("Para este procedimento, é necessário pelo menos um item na NF-e."),
                  QStringLiteral("Atenção"));
        return;
    }
    TTelaEspelhoPrincipal propria(*this);
    ITelaEspelho& tela = telaEspelho ? *telaEspelho : propria;
    TOpcoesDestinatarioNFe opcoes;
    if (!tela.opcoesDestinatarioNFe(opcoes) || opcoes.tipoLancamento != 2) {
        ui::aviso(QStringLiteral("Opção válida somente para o tipo \"[F7] Natureza da Operação\"."),
                  QStringLiteral("Atenção"));
        return;
    }
    try {
        gravarLinhasSubstituindo(caminhoNFeLocal(), linhasNFeLocal(opcoes, dest.get(), listaDeItensNF.get()));
    } catch (const std::exception& e) {
        qWarning().noquote() << mensagemDe(e);
        ui::erro(QStringLiteral("Ocorreu um erro ao armazenar esta NF-e!"), QStringLiteral("Atenção"));
        return;
    }
    ui::informacao(
        QStringLiteral("NF-e armazenada com sucesso! Esta nota, somente poderá ser recuperada neste mesmo computador."),
        QStringLiteral("Informação"));
}
