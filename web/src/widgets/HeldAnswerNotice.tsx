import type { GeneratedAnswers } from "./generatedAnswers";
import { Button } from "./Button";
import { widgetTexts as T } from "./texts";

/** Offers the listing's held AI answer to the seller, while there is one. */
export function HeldAnswerNotice({ answers }: { answers: GeneratedAnswers }) {
  if (answers.waiting === null) return null;
  return (
    <div className="alert alert-warning held-answer" role="status">
      <div className="alert-body">
        <div className="alert-text">{T.heldNotice}</div>
        <div className="buttons">
          <Button onClick={answers.dismissHeld}>{T.heldDismiss}</Button>
          <Button variant="primary" onClick={answers.applyHeld}>
            {T.heldApply}
          </Button>
        </div>
      </div>
    </div>
  );
}
