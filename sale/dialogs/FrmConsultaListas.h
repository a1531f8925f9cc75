#pragma once
// "Consulta lançamentos selecionados" (Ctrl+F11 of both tabs): a read-only
// view of what the document on screen was built from: its recipient, its
// kind, the installation profile, the NFC-e token identifier, and one list of
// the launches loaded into it (pre-sales, else orders, else coupons, else
// customer returns, else referenced documents). The CSC itself is never
// shown: only its identifier.
//
// The sale screen fills a TConteudoListas and shows the dialog
// (TPrincipal::mostrarConteudoListas); the dialog changes nothing else.

#include "core/Objetos.h"

#include <QDialog>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

// What the view shows. Lists may be null (nothing loaded).
struct TConteudoListas {
    bool temDestinatario = false;
    QString codigoDestinatario;
    QString nomeDestinatario;
    QString tipoDocumento;             // "NFC-e", "NFS-e " or "NF-e " + the nature
    bool xmlImportado = false;         // notaRestaurada
    QString vEmpresa;
    QString idTokenCSC;
    bool cscConfigurado = false;
    const TLista<TPrevenda>* prevendas = nullptr;
    const TLista<TPedido>* pedidos = nullptr;
    const TLista<TCupomFiscal>* cupons = nullptr;
    const TLista<TDevCliente>* devolucoes = nullptr;
    const TLista<TNotaReferenciada>* referenciados = nullptr;
};

class TFrmConsultaListas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaListas(const TConteudoListas& conteudo, QWidget* pai = nullptr);
    ~TFrmConsultaListas() override;

    QLineEdit* edtDestinatario = nullptr;
    QLineEdit* edtTipoDocumento = nullptr;
    QLineEdit* edtTipoXML = nullptr;
    QLineEdit* edtFlag = nullptr;
    QLineEdit* edtCSC = nullptr;
    QTabWidget* pgcConsulta = nullptr;
    QTableWidget* sgPrevenda = nullptr;          // page 0 "Pré-Venda(s)"
    QTableWidget* sgPedidos = nullptr;           // page 1 "Pedido(s)"
    QTableWidget* sgCupomFiscal = nullptr;       // page 2 "Cupom Fiscal"
    QTableWidget* sgReferenciamento = nullptr;   // page 3 "Doc Referenciados"
    QTableWidget* sgDevolucao = nullptr;         // page 4 "Doc Devolução"
    QPushButton* btnSair = nullptr;
    QMenu* PpMenuListas = nullptr;
    QAction* Sair1 = nullptr;   // F12

    void FormCreate(const TConteudoListas& conteudo);
    void preencherListasLancamentos(const TConteudoListas& conteudo);
    void btnSairClick();
    void Sair1Click();

    // The text of a pre-sale's payment form ("Não Identificado" for an
    // unknown code).
    static QString textoFormaDePagamento(int codigo);
    // The kind of a referenced document by its model.
    static QString textoModeloReferenciado(const QString& modelo);
};

// The dialog while it exists, else nullptr.
extern TFrmConsultaListas* FrmConsultaListas;
