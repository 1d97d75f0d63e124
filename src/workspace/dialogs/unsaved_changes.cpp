#include "workspace/dialogs/unsaved_changes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

QString hex(QRgb rgb) { return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

struct ButtonDef {
  const char* key;
  const char* text;
  UnsavedChangesResult result;
  QString style;
  int weight;
};

QWidget* buildCard(ModalContext<UnsavedChangesResult> ctx) {
  auto* card = new QWidget;
  card->setObjectName("unsaved_changes_card");
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(QString("#unsaved_changes_card { background: white; border-radius: 14px; }"));
  auto* column = new QVBoxLayout(card);
  auto* title = new QLabel("Unsaved changes", card);
  title->setObjectName("unsaved_title");
  title->setStyleSheet("color: " + hex(tokens::kInk));
  UiScale::bind(title, {.textStyle = tokens::TextStyle{tokens::kFamilyHeading, 18, 600}});
  auto* message = new QLabel("Save changes to this circuit before leaving?", card);
  message->setObjectName("unsaved_message");
  message->setWordWrap(true);
  message->setStyleSheet("color: " + hex(tokens::kInkSecondary));
  UiScale::bind(message, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 14, 400}});
  column->addWidget(title);
  column->addWidget(message);

  const std::array<ButtonDef, 3> buttons{{
      {"unsaved_cancel", "Cancel", UnsavedChangesResult::cancel,
       "border: none; background: transparent; color: " + hex(tokens::kInkSecondary), 500},
      {"unsaved_discard", "Discard", UnsavedChangesResult::discard,
       "border: 1px solid " + hex(tokens::kLine) +
           "; border-radius: 8px; background: white; padding: 0 14px; color: " + hex(tokens::kInk),
       500},
      {"unsaved_save", "Save", UnsavedChangesResult::save,
       "border: none; border-radius: 8px; padding: 0 16px; color: white; background: "
       "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 " +
           hex(tokens::kSkyBlue) + ", stop:1 " + hex(tokens::kBrandBlue) + ")",
       600},
  }};
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const auto& def : buttons) {
    auto* button = new QPushButton(def.text, card);
    button->setObjectName(def.key);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString("QPushButton { %1 }").arg(def.style));
    UiScale::bind(button, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 14, def.weight},
                           .minimumSize = QSizeF(0, 36)});
    QObject::connect(button, &QPushButton::clicked, card,
                     [ctx, result = def.result] { ctx.close(result); });
    row->addWidget(button);
  }
  column->addSpacing(8);
  column->addLayout(row);
  UiScale::bind(
      card, {.fixedWidth = 420, .layoutMargins = QMarginsF(24, 20, 24, 20), .layoutSpacing = 10});
  return card;
}

}  // namespace

UnsavedChangesPresenter& unsavedChangesPresenter() {
  static UnsavedChangesPresenter presenter = showUnsavedChangesCard;
  return presenter;
}

QCoro::Task<std::optional<UnsavedChangesResult>> askUnsavedChanges(QWidget* context) {
  return unsavedChangesPresenter()(context);
}

QCoro::Task<std::optional<UnsavedChangesResult>> showUnsavedChangesCard(QWidget* context) {
  return showKModal<UnsavedChangesResult>(context, buildCard);
}

}  // namespace korvane
