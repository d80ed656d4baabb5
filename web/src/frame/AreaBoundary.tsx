import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../widgets/Button";
import { logFailure } from "../state/failures";

export const areaTexts = {
  failedTitle: "Không thể hiển thị mục này",
  failedText:
    "Đã có lỗi khi tải hoặc hiển thị mục này. Các mục khác vẫn dùng được; bạn có thể thử lại.",
  retry: "Thử lại",
};

/** How many retries the seller asked for; an area whose chunk failed before one fetches again. */
export const areaRetries = { count: 0 };

interface AreaBoundaryState {
  failed: boolean;
}

/**
 * Keeps a failure of one area (its chunk not loading, a screen throwing while it draws) inside the
 * content area: the sidebar and the other areas stay, and "Thử lại" draws the area anew.
 */
export class AreaBoundary extends Component<{ children: ReactNode }, AreaBoundaryState> {
  state: AreaBoundaryState = { failed: false };

  static getDerivedStateFromError(): AreaBoundaryState {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    logFailure("area", error, info.componentStack);
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <main className="screen" data-screen="area-failed">
        <div className="area-failed" role="alert">
          <h1 className="screen-heading">{areaTexts.failedTitle}</h1>
          <p>{areaTexts.failedText}</p>
          <Button
            variant="primary"
            onClick={() => {
              areaRetries.count += 1;
              this.setState({ failed: false });
            }}
          >
            {areaTexts.retry}
          </Button>
        </div>
      </main>
    );
  }
}
