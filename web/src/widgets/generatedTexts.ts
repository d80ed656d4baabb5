// The one gate every generated listing passes before an editor applies or saves it.
import { toast } from "../state/toastStore";
import { generatedKind, type ListingSchema } from "../listings/listings";
import { widgetTexts as T } from "./texts";

/**
 * The answer of a generate command when it holds listing texts; otherwise the seller is told why
 * nothing changed (no prompt or product found, or no text from the AI) and the answer is null.
 */
export function usableGeneration(
  schema: ListingSchema,
  answer: unknown,
): Record<string, unknown> | null {
  const kind = generatedKind(schema, answer);
  if (kind === "texts") return answer as Record<string, unknown>;
  if (kind === "placeholder")
    toast({ title: T.aiPromptMissing, description: T.aiPromptMissingWhat });
  else toast({ title: T.aiGenerationFailed, description: T.aiGenerationFailedWhat });
  return null;
}
