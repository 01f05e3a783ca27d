// The control's window on a Qt form: white, with the 48 x 48 face at its top
// left. Whatever size the form gives it goes to the container as a request;
// the control answers with the size it keeps.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace tunebrix::qt {

class ControlFace final : public QWidget {
  public:
    explicit ControlFace(QWidget* parent);

    // Called when the form resizes the widget, with the new size in pixels.
    void SetSizeRequestHandler(std::function<void(int, int)> handler) {
        on_size_request_ = std::move(handler);
    }
    // Takes a size the container decided on without asking it again.
    void ApplySize(int width, int height);

    QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage face_;
    std::function<void(int, int)> on_size_request_;
    bool applying_ = false;
};

}  // namespace tunebrix::qt
