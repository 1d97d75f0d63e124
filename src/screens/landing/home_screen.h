// The landing page at "/": the animated logo, the headline, the two ways in ("Get started" to
// the sign-in page, "Use as a guest" straight to the dashboard), four feature cards and a rights
// line, over the hero glow in a scrolling column centred vertically when it fits.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/timer_source.h"

namespace korvane {

class AppPrefsNotifier;
class CtaButton;
class Router;

// One run of the headline: its text and whether it takes the brand gradient.
struct HeadlineSpan {
  QString text;
  bool gradient = false;
};
std::vector<HeadlineSpan> headlineSpans();

// The centred headline, wrapped by words; the gradient run keeps its own colours.
class Headline : public QWidget {
 public:
  explicit Headline(double fontPx, QWidget* parent = nullptr);

  double fontPx() const { return fontPx_; }
  QString plainText() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Word {
    QString text;
    bool gradient;
  };
  struct Line {
    std::vector<int> words;
    double width = 0;
  };
  QFont font() const;
  std::vector<Line> layoutLines(double width) const;

  double fontPx_;
  std::vector<Word> words_;
};

// The two buttons: side by side at their own widths on the desktop, stacked full width on phones.
class CtaStack : public QWidget {
 public:
  CtaStack(bool phone, double buttonHeight, std::function<void()> getStarted,
           std::function<void()> useAsGuest, QWidget* parent = nullptr);

  CtaButton* getStartedButton() const { return getStarted_; }
  CtaButton* guestButton() const { return guest_; }

 private:
  CtaButton* getStarted_;
  CtaButton* guest_;
};

struct FeatureData {
  char32_t icon;
  QString title;
  QString body;
};
std::vector<FeatureData> featureCards();

// A frosted panel: a translucent white fill that lets the glow through, the glyph in a gradient
// tile, the title and the body.
class FeatureCard : public QWidget {
 public:
  explicit FeatureCard(FeatureData data, QWidget* parent = nullptr);

  const FeatureData& data() const { return data_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FeatureData data_;
};

// Two rows of two on the desktop, one column on phones.
class FeatureCardGrid : public QWidget {
 public:
  explicit FeatureCardGrid(bool phone, QWidget* parent = nullptr);
  std::vector<FeatureCard*> cards() const { return cards_; }

 private:
  std::vector<FeatureCard*> cards_;
};

// The rights line of the year the page was built in (local clock).
QString footerText(int year);

class Footer : public QWidget {
 public:
  explicit Footer(QWidget* parent = nullptr);
  QString text() const;
};

struct HomeActions {
  std::function<void()> getStarted;
  std::function<void()> useAsGuest;
};

// The page's column for one layout; the button height and headline size follow the phone flag.
class HomeContent : public QWidget {
 public:
  static constexpr double kDesktopButtonHeight = 48;
  static constexpr double kPhoneButtonHeight = 56;
  static constexpr double kDesktopHeadlinePx = 48;
  static constexpr double kPhoneHeadlinePx = 36;

  HomeContent(bool phone, HomeActions actions, TimerSource& timers, QWidget* parent = nullptr);

  bool phone() const { return phone_; }
  double buttonHeight() const { return phone_ ? kPhoneButtonHeight : kDesktopButtonHeight; }
  double headlinePx() const { return phone_ ? kPhoneHeadlinePx : kDesktopHeadlinePx; }

 private:
  bool phone_;
};

class HomeScreen : public QWidget {
 public:
  // `router`, `prefs` and `timers` (the hero's pulse) must outlive the page.
  HomeScreen(Router& router, AppPrefsNotifier& prefs, TimerSource& timers = TimerSource::system(),
             QWidget* parent = nullptr);

  HomeContent* content() const { return content_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuildIfLayoutChanged();
  void startAsGuest();

  Router& router_;
  AppPrefsNotifier& prefs_;
  TimerSource& timers_;
  QWidget* column_;
  QPointer<HomeContent> content_;
};

}  // namespace korvane
