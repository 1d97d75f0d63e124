// The support form at "/contact": a topic, a name, an e-mail address and a message sent as one
// support request; on success a thank-you card, on failure a toast with the form kept. The page
// goes back through its logo, an edge swipe under the phone layout, and system back (which it
// refuses, running its own back action instead).
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

class QLabel;

namespace korvane {

class AppVersionReader;
class AuthService;
class BackendClient;
class BusyCta;
class EdgeSwipeBack;
class LabeledInput;
class LabeledTextarea;
class Router;
class ArrowFocusGroup;
class TopicButton;

// Each takes the text (or none) and gives the field's message, or none when it passes; the text
// is trimmed first and lengths count UTF-16 units.
std::optional<QString> contactNameError(const std::optional<QString>& text);
std::optional<QString> contactEmailError(const std::optional<QString>& text);
std::optional<QString> contactMessageError(const std::optional<QString>& text);

// The toast text for a failure of the send: the backend's refusals by their message and code,
// anything else the generic line.
QString mapServerError(const std::exception_ptr& error);

inline constexpr char kContactSendFailed[] = "Couldn\u2019t send your message. Please try again.";
// Above the form from the start when there is no server, as the account pages say it.
inline constexpr char kContactNoServer[] =
    "This copy of Korvane has no server: messages cannot be sent from here.";
// The toast for a send without a server.
inline constexpr char kContactNotSent[] =
    "Your message was not sent: this copy of Korvane has no server to send it to.";

struct ContactScreenDeps {
  Router* router = nullptr;             // required
  AuthService* auth = nullptr;          // required; the user id and whether there is a server
  BackendClient* backend = nullptr;     // none: nothing can be sent
  AppVersionReader* version = nullptr;  // required
};

class ContactScreen : public QWidget {
 public:
  explicit ContactScreen(ContactScreenDeps deps, QWidget* parent = nullptr);

  const QString& topic() const { return topic_; }
  void setTopic(const QString& topic);
  bool sent() const { return sent_; }
  bool sending() const;

  LabeledInput* nameField() const { return name_; }
  LabeledInput* emailField() const { return email_; }
  LabeledTextarea* messageField() const { return message_; }
  // At the top of the form while there is no server to send to; none with a server.
  QLabel* noServerNote() const { return noServer_; }

  // The send action ("Send message"): validates, then sends one request.
  QCoro::Task<void> submit();
  // The logo's, the edge swipe's and system back's action: pop, else go to the dashboard.
  void back();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* buildForm();
  QWidget* buildSuccess();
  bool hasServer() const;
  void showSuccess();
  void applyLayoutMode();

  ContactScreenDeps deps_;
  QString topic_ = "bug";
  bool sent_ = false;
  QWidget* card_ = nullptr;
  QWidget* form_ = nullptr;
  LabeledInput* name_ = nullptr;
  LabeledInput* email_ = nullptr;
  LabeledTextarea* message_ = nullptr;
  BusyCta* send_ = nullptr;
  QLabel* noServer_ = nullptr;
  QList<TopicButton*> topics_;
  // The topics are one Tab stop, the chosen one; the arrows move among them.
  ArrowFocusGroup* topicKeys_ = nullptr;
  EdgeSwipeBack* swipe_ = nullptr;
};

}  // namespace korvane
